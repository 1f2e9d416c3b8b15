// The replacement list window "制作替换窗口", where the user keeps table "th".
#pragma once

#include <QDialog>
#include <QSize>
#include <cstdint>

#include "base/status.h"
#include "linkreplace/replacement_list.h"
#include "store/database.h"
#include "store/record_cursor.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace qinghe {

// A fixed-size dialog over its owner (the main window) with the list of th records (a tick
// box per row for the record's flag), three edit boxes and the buttons 全部选中, 全部去除,
// 添加, 删除, 修改 and 退出; every control carries its name as its object name. It fills the
// list from the table when created and stores every change at once through `cursor`, which
// it keeps open on "th". The list always shows what the table holds: a change that cannot
// be stored is reported in the status bar (add, change, delete) and the list is read
// again from the table, so a tick that was refused is put back. Ticks set by the program
// store nothing. A row needs a find text that no other row has (添加 and 修改 refuse it
// otherwise and say why), and 删除 asks before it deletes.
class ReplacementListWindow : public QDialog {
  Q_OBJECT

 public:
  // The window's size on the screen, frame included, by which it is centred.
  static constexpr QSize kOuterSize{411, 324};

  // Creates the window over `owner` and fills the list; when "th" cannot be opened, the
  // store's reason is shown in a message box and the list stays empty.
  ReplacementListWindow(RecordCursor& cursor, QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPushButton* AddButton(const char* name, const QString& text, QRect place);
  // Reads the table into the list, keeping the selected record selected; the error when
  // the table cannot be opened (the list is then empty).
  Status Fill();
  void AppendRow(const Replacement& record);
  void SetRowTexts(int row, const Replacement& record);
  void SetTick(int row, bool ticked);
  // The first selected row, or -1.
  int SelectedRow() const;
  std::int32_t RowId(int row) const;
  void SetStatus(const QString& message, const Status& reason);

  // True when the find box holds a text that no row but `row` has; otherwise says why in
  // the status bar.
  bool FindBoxAcceptable(int row);
  void CopySelectedRow();
  void StoreTick(int row);
  void Add();
  void Change();
  void Delete();
  void SetAllTicks(bool ticked);
  // Moves the window to the middle of its owner and widens the status part to the owner's
  // width.
  void CentreOverOwner();

  RecordCursor& cursor_;
  QTableWidget* list_ = nullptr;
  QLineEdit* find_ = nullptr;
  QLineEdit* replacement_ = nullptr;
  QLineEdit* link_ = nullptr;
  QStatusBar* status_bar_ = nullptr;
  QLabel* status_part_ = nullptr;
  // Set while the program itself changes rows, whose changes store nothing.
  bool filling_ = false;
};

}  // namespace qinghe
