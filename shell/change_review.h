// 审阅改动: the user looks at each exchanged word of the rewrite shown in the result pane
// and may put the original back or take another word of the list.
#pragma once

#include <QObject>
#include <QPoint>
#include <vector>

#include "base/gbk_text.h"
#include "engine/exchange_stats.h"
#include "session/rewrite_session.h"

class QMenu;
class QWebEngineView;

namespace qinghe {

// Reviews the rewrite that the result pane shows (its words are the spans of
// ReviewHtml). Hovering a word shows its original as the span's tooltip; a click on one
// opens a menu with "恢复原词" and the other words the list offers for that place, and a
// choice writes that word into the shown document, by a script of the program's own
// script world (the pane runs no script of the page). Saving and copying thus give the
// reviewed result. The figures follow: a place that shows its original again no longer
// counts as a replacement.
class ChangeReview : public QObject {
  Q_OBJECT

 public:
  explicit ChangeReview(QWebEngineView& result_pane);

  // Starts reviewing the rewrite that has just been shown, from its report.
  void Start(const ExchangeReport& report);
  // The pane shows something else: clicks offer nothing.
  void Stop();
  bool Active() const { return active_; }

  // Gives the shown words their highlight, or takes it away.
  void SetHighlight(bool highlight);
  // Writes `word` at place `number` of the shown document.
  void Choose(int number, const GbkText& word);
  // The figures of the shown result as reviewed.
  ExchangeStats Stats() const;

 signals:
  // After each choice, with Stats().
  void StatsChanged(const ExchangeStats& stats);

 private:
  class ClickWatcher;
  // A click at `at` (pane coordinates, `global` on the screen): the menu of the word there.
  void Clicked(QPoint at, QPoint global);
  void ShowMenu(int number, QPoint global);

  QWebEngineView& pane_;
  bool active_ = false;
  ExchangeStats stats_;
  std::vector<ExchangeReport::Place> places_;
  std::vector<GbkText> shown_;  // by place: the word the document shows now
};

}  // namespace qinghe
