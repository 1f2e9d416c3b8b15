/*
 * Drives the review of a shown rewrite. ClickWatcher turns a short left click on the pane's
 * browser widget into Clicked, which asks the page, in the application script world, for the
 * number of the marked span under the point. ShowMenu offers the original and the place's other
 * choices, and Choose writes the picked word into every span with that number. shown_ runs
 * parallel to places_, starting at each place's written word, and Stats recomputes the figures
 * from it; Stop empties both, so later clicks find nothing.
 */
#include "shell/change_review.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "shell/browser_bridge.h"
#include "shell/exchange_highlight.h"
#include "shell/widget_tree_filter.h"

namespace qinghe {
namespace {

// A text as a script string literal.
QString ScriptString(const QString& text) {
  // Serialising a one-element JSON array and cutting off its brackets leaves a quoted, escaped
  // string literal: for the text a"b the array is ["a\"b"] and the result is "a\"b".
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

// Sees the left clicks in the pane that do not end a drag (a selection).
class ChangeReview::ClickWatcher : public WidgetTreeFilter {
 public:
  ClickWatcher(QWidget& pane, ChangeReview& review) : WidgetTreeFilter(pane), review_(review) {}

 protected:
  bool FilterEvent(QObject* watched, QEvent* event) override {
    // The browser's own widget gets the pane's mouse events first; the pane may see them
    // again.
    if (watched != review_.pane_.focusProxy()) return false;
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    // The press position is kept, and a release counts as a click only within a Manhattan distance
    // of 4 pixels from it (e.g. 3 right and 1 down); a longer move is taken as a selection drag.
    if (press) {
      pressed_at_ = global;
    } else if ((global - pressed_at_).manhattanLength() <= 4) {
      review_.Clicked(review_.pane_.mapFromGlobal(global), global);
    }
    // Never consumes the event, so the browser still gets every press and release and selecting
    // works as before.
    return false;
  }

 private:
  ChangeReview& review_;
  QPoint pressed_at_;
};

ChangeReview::ChangeReview(QWebEngineView& result_pane)
    : QObject(&result_pane), pane_(result_pane) {
  new ClickWatcher(result_pane, *this);
}

void ChangeReview::Start(const ExchangeReport& report) {
  active_ = true;
  stats_ = report.stats;
  places_ = report.places;
  shown_.clear();
  // Each shown word starts as the place's written word, which keeps shown_[i] in step with
  // places_[i].
  for (const ExchangeReport::Place& place : places_) shown_.push_back(place.written);
}

void ChangeReview::Stop() {
  active_ = false;
  places_.clear();
  shown_.clear();
}

void ChangeReview::SetHighlight(bool highlight) {
  if (!active_) return;
  pane_.page()->runJavaScript(
      QStringLiteral("for (const mark of document.querySelectorAll('span[data-qinghe-mark]'))"
                     "  mark.style.backgroundColor = %1; true")
          .arg(ScriptString(highlight ? QString::fromLatin1(kHighlightColour) : QString())),
      QWebEngineScript::ApplicationWorld);
}

ExchangeStats ChangeReview::Stats() const {
  ExchangeStats stats = stats_;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    // A place stops counting only when it shows its original again and the rewrite had changed it;
    // e.g. 5 replacements and 20 changed characters, with one restored place whose original has 2
    // characters, give 4 and 18, and std::min keeps the character count from going below zero.
    if (shown_[i] != places_[i].original || places_[i].written == places_[i].original) continue;
    --stats.replacements;
    stats.changed_chars -= std::min(stats.changed_chars, CountArticleChars(places_[i].original));
  }
  return stats;
}

void ChangeReview::Choose(int number, const GbkText& word) {
  // Any number outside places_ is ignored; after Stop, places_ is empty, so every number is.
  if (!active_ || number < 0 || static_cast<std::size_t>(number) >= places_.size()) return;
  shown_[static_cast<std::size_t>(number)] = word;
  // The word goes to the page as Unicode, so escapes become their characters, and it is set as
  // textContent, so markup in the word is not parsed.
  pane_.page()->runJavaScript(
      QStringLiteral("for (const mark of document.querySelectorAll("
                     "'span[data-qinghe-mark=\"%1\"]')) mark.textContent = %2; true")
          .arg(number)
          .arg(ScriptString(GbkToQString(word))),
      QWebEngineScript::ApplicationWorld);
  // Emitted after every accepted choice, also when the word equals the one already shown.
  emit StatsChanged(Stats());
}

void ChangeReview::Clicked(QPoint at, QPoint global) {
  if (!active_) return;
  // The page answers after Clicked has returned; the QPointer lets the callback see that the
  // review was destroyed meanwhile, and active_ is checked again because Stop may have run in
  // between.
  const QPointer<ChangeReview> self(this);
  pane_.page()->runJavaScript(
      QStringLiteral("(function(x, y) {"
                     "  const at = document.elementFromPoint(x, y);"
                     "  const mark = at && at.closest('span[data-qinghe-mark]');"
                     "  return mark ? Number(mark.getAttribute('data-qinghe-mark')) : -1;"
                     "})(%1, %2)")
          .arg(at.x())
          .arg(at.y()),
      QWebEngineScript::ApplicationWorld, [self, global](const QVariant& number) {
        // The script gives -1 when no mark is under the point, and ShowMenu drops it through its
        // range check.
        if (self && self->active_ && number.isValid()) self->ShowMenu(number.toInt(), global);
      });
}

void ChangeReview::ShowMenu(int number, QPoint global) {
  if (number < 0 || static_cast<std::size_t>(number) >= places_.size()) return;
  // Only one review menu is open at a time: an earlier one, found by its object name among the
  // pane's children, is closed first, and WA_DeleteOnClose frees each one.
  if (QMenu* open = pane_.findChild<QMenu*>(QStringLiteral("审阅菜单"))) open->close();
  const ExchangeReport::Place& place = places_[static_cast<std::size_t>(number)];
  // Copied, because a later choice through the menu rewrites shown_.
  const GbkText shown = shown_[static_cast<std::size_t>(number)];
  auto* menu = new QMenu(&pane_);
  menu->setObjectName(QStringLiteral("审阅菜单"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Each action captures the number and the word by value, since the menu outlives this call; the
  // review is the connection's context, so its destruction ends the connection.
  const auto offer = [&](const QString& text, const GbkText& word) {
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, [this, number, word] { Choose(number, word); });
  };
  // Restoring is offered only when the pane currently shows another word.
  if (shown != place.original) {
    offer(QStringLiteral("恢复原词“%1”").arg(GbkToQString(place.original)), place.original);
  }
  bool separated = false;
  for (const GbkText& choice : place.choices) {
    // Choices equal to the shown word or to the original are left out; a single separator goes
    // before the first remaining choice, and only when the restore entry precedes it.
    if (choice == shown || choice == place.original) continue;
    if (!separated && !menu->isEmpty()) menu->addSeparator();
    separated = true;
    offer(QStringLiteral("换成“%1”").arg(GbkToQString(choice)), choice);
  }
  // With nothing to offer, the menu still opens with one disabled entry.
  if (menu->isEmpty()) menu->addAction(QStringLiteral("没有别的词可选"))->setEnabled(false);
  menu->popup(global);
}

}  // namespace qinghe
