/*
 * Builds the dialog's controls at fixed places, fills the table from the store through `cursor_`,
 * and keeps each row in step with one stored record. Add, Change, Delete and SetAllTicks call the
 * store first and touch the list only when it succeeds. On failure they either report in the
 * status label, read the list again with Fill, or both. The `filling_` flag is raised around every
 * change the program makes to rows, so the itemChanged and currentRowChanged handlers ignore those
 * changes. Only the user's changes reach StoreTick or CopySelectedRow. The column-0 item carries
 * both the record id, as text, and the tick.
 */
#include "shell/replacement_list_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>

#include "shell/browser_bridge.h"
#include "shell/message_box.h"
#include "store/record_cursor.h"

namespace qinghe {
namespace {

// The list: whole rows selected one at a time, nothing edited in place, no sorting. A
// click or double click on a tick box toggles it (the view's own handling); a right click
// on it and the space bar, which toggles the focused row's tick from any column, are added
// here. `TickTouched` tells of a right click, which changes nothing but is a tick change of
// the user all the same.
class TickList : public QTableWidget {
  Q_OBJECT

 public:
  using QTableWidget::QTableWidget;

 signals:
  // Emitted only for a right-button release over the tick indicator in column 0; the tick is left
  // as it was, so the receiver stores its current state.
  void TickTouched(int row);

 protected:
  // Any other release, including a right release elsewhere in the row, goes on to the view's own
  // handling.
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton && index.isValid() && index.column() == 0 &&
        CheckRect(index).contains(event->position().toPoint())) {
      emit TickTouched(index.row());
      return;
    }
    QTableWidget::mouseReleaseEvent(event);
  }

  // The current row's column-0 item is toggled whatever the current column is, and the change
  // reaches the window through itemChanged. A space press is never passed on to the view, even
  // when the row has no column-0 item.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
      if (QTableWidgetItem* tick = item(currentIndex().row(), 0)) {
        tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      }
      return;
    }
    QTableWidget::keyPressEvent(event);
  }

 private:
  // Rebuilds the style option the view would paint the cell with and asks the style where the
  // indicator sits, so the hit test matches the drawn box under any style.
  QRect CheckRect(const QModelIndex& index) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
  }
};

// Column 0 holds both the id text that RowId parses and the tick.
constexpr int kIdColumn = 0;

QString Text(const GbkText& text) { return GbkToQString(text); }

}  // namespace

// The flags give a title bar with only a close button. CentreOverOwner runs last because it sets
// the width of `status_part_`, which must exist by then.
ReplacementListWindow::ReplacementListWindow(RecordCursor& cursor, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      cursor_(cursor) {
  setObjectName(QStringLiteral("制作替换窗口"));
  setWindowTitle(QStringLiteral("制作替换窗口"));
  // The client area holds the controls; the frame makes up the rest of the outer size.
  setFixedSize(408, 284);
  QFont window_font = font();
  window_font.setPixelSize(12);
  setFont(window_font);

  // Kept as a TickList in `list` so that TickTouched can be connected; `list_` only needs the
  // table's interface.
  auto* list = new TickList(this);
  list_ = list;
  list_->setObjectName(QStringLiteral("超级列表框1"));
  list_->setGeometry(7, 3, 392, 168);
  list_->setColumnCount(4);
  list_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("被替换的内容"),
                                    QStringLiteral("替换的内容"), QStringLiteral("添加的连接")});
  // The widths add up to 360 of the list's 392 pixels; the last section does not stretch, so the
  // space left stays empty.
  const int widths[] = {60, 100, 100, 100};
  for (int column = 0; column < 4; ++column) list_->setColumnWidth(column, widths[column]);
  QHeaderView* header = list_->horizontalHeader();
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(18);
  list_->setSortingEnabled(false);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  list_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  QPalette colours = list_->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  list_->setPalette(colours);

  // A label starts at x 7 and is 88 wide, so each edit starts at x 95 right after it. An edit is
  // 152 wide and ends at 247, leaving room for the buttons at x 255.
  const auto add_label = [this](const char* name, const QString& text, int top) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(7, top, 88, 24);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  };
  const auto add_edit = [this](const char* name, int top) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(95, top, 152, 20);
    return edit;
  };
  add_label("标签1", QStringLiteral("被替换的内容："), 179);
  find_ = add_edit("编辑框_被替换内容", 179);
  add_label("标签2", QStringLiteral("  替换的内容："), 211);
  replacement_ = add_edit("编辑框_替换内容", 211);
  add_label("标签3", QStringLiteral("  添加的连接："), 243);
  link_ = add_edit("编辑框_添加连接", 243);

  QPushButton* tick_all =
      AddButton("按钮_全部选中", QStringLiteral("全部选中"), {255, 179, 64, 24});
  QPushButton* untick_all =
      AddButton("按钮_全部去除", QStringLiteral("全部去除"), {335, 179, 64, 24});
  QPushButton* add = AddButton("按钮_添加", QStringLiteral("添加"), {255, 211, 64, 24});
  QPushButton* remove = AddButton("按钮_删除", QStringLiteral("删除"), {335, 211, 64, 24});
  QPushButton* change = AddButton("按钮_修改", QStringLiteral("修改"), {255, 243, 64, 24});
  QPushButton* quit = AddButton("按钮_退出", QStringLiteral("退出"), {335, 243, 64, 24});

  // Placed at y 264 with height 20, which fills the bottom of the 284-pixel client height.
  status_bar_ = new QStatusBar(this);
  status_bar_->setObjectName(QStringLiteral("状态条1"));
  status_bar_->setSizeGripEnabled(false);
  status_bar_->setGeometry(0, 264, 408, 20);
  // setFixedWidth pins both the minimum and maximum width to 50; CentreOverOwner later loosens
  // them to the range from 0 to the owner's width.
  status_part_ = new QLabel(status_bar_);
  status_part_->setFixedWidth(50);
  status_bar_->addWidget(status_part_, 1);

  // A click makes its row current before it selects it, so the copy waits until the view
  // has handled the whole input.
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    // `filling_` is tested when the signal fires, so program-made row changes copy nothing: Fill's
    // selectRow and Delete's removeRow both run while it is raised.
    if (!filling_) {
      QMetaObject::invokeMethod(this, &ReplacementListWindow::CopySelectedRow,
                                Qt::QueuedConnection);
    }
  });
  // Only a column-0 change is a tick change; the text cells change only through SetRowTexts, under
  // `filling_`.
  connect(list_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_ && item->column() == kIdColumn) StoreTick(item->row());
  });
  connect(list, &TickList::TickTouched, this, &ReplacementListWindow::StoreTick);
  connect(tick_all, &QPushButton::clicked, this, [this] { SetAllTicks(true); });
  connect(untick_all, &QPushButton::clicked, this, [this] { SetAllTicks(false); });
  connect(add, &QPushButton::clicked, this, &ReplacementListWindow::Add);
  connect(remove, &QPushButton::clicked, this, &ReplacementListWindow::Delete);
  connect(change, &QPushButton::clicked, this, &ReplacementListWindow::Change);
  connect(quit, &QPushButton::clicked, this, &QDialog::close);

  // When the store cannot be read, the reason is shown in a message box and the list stays empty.
  if (const Status filled = Fill(); !filled.ok()) ShowError(filled);
  CentreOverOwner();
}

QPushButton* ReplacementListWindow::AddButton(const char* name, const QString& text, QRect place) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(place);
  // Enter in an edit box presses no button.
  button->setAutoDefault(false);
  return button;
}

// The selection is remembered by record id, not by row number. If the row with id 17 was selected,
// the row with id 17 is selected again wherever it lands. When nothing was selected, the `selected
// >= 0` test keeps a record with id 0 from matching the placeholder 0. Rows are cleared even when
// reading fails.
Status ReplacementListWindow::Fill() {
  const int selected = SelectedRow();
  const std::int32_t selected_id = selected >= 0 ? RowId(selected) : 0;
  Result<std::vector<Replacement>> records = ReadReplacements(cursor_);
  filling_ = true;
  list_->setRowCount(0);
  if (records.ok()) {
    for (const Replacement& record : *records) {
      AppendRow(record);
      if (selected >= 0 && record.id == selected_id) list_->selectRow(list_->rowCount() - 1);
    }
  }
  filling_ = false;
  return records.status();
}

// Saves and restores `filling_`, so it can run inside Fill without lowering Fill's flag and alone
// from Add. Empty items are made in columns 1 to 3 so that SetRowTexts always finds an item there.
void ReplacementListWindow::AppendRow(const Replacement& record) {
  const bool was_filling = filling_;
  filling_ = true;
  const int row = list_->rowCount();
  list_->insertRow(row);
  auto* id = new QTableWidgetItem(QString::number(record.id));
  id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  id->setCheckState(record.enabled ? Qt::Checked : Qt::Unchecked);
  list_->setItem(row, kIdColumn, id);
  for (int column = 1; column < 4; ++column) {
    auto* cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    list_->setItem(row, column, cell);
  }
  SetRowTexts(row, record);
  filling_ = was_filling;
}

// Needs the items that AppendRow made in columns 1 to 3.
void ReplacementListWindow::SetRowTexts(int row, const Replacement& record) {
  const bool was_filling = filling_;
  filling_ = true;
  list_->item(row, 1)->setText(Text(record.find));
  list_->item(row, 2)->setText(Text(record.replacement));
  list_->item(row, 3)->setText(Text(record.link));
  filling_ = was_filling;
}

// A tick set by the program; the raised flag keeps the itemChanged handler from storing it.
void ReplacementListWindow::SetTick(int row, bool ticked) {
  const bool was_filling = filling_;
  filling_ = true;
  list_->item(row, kIdColumn)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  filling_ = was_filling;
}

// With single selection there is at most one selected row.
int ReplacementListWindow::SelectedRow() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// toInt gives 0 when the column-0 text is not a number.
std::int32_t ReplacementListWindow::RowId(int row) const {
  return list_->item(row, kIdColumn)->text().toInt();
}

// The short message is shown and the store's reason goes into the tooltip.
void ReplacementListWindow::SetStatus(const QString& message, const Status& reason) {
  status_part_->setText(message);
  status_part_->setToolTip(QString::fromStdString(reason.message()));
}

// Runs queued, so it sees the selection after the view has handled the whole click. With no
// selected row the edit boxes keep their texts.
void ReplacementListWindow::CopySelectedRow() {
  const int row = SelectedRow();
  if (row < 0) return;
  find_->setText(list_->item(row, 1)->text());
  replacement_->setText(list_->item(row, 2)->text());
  link_->setText(list_->item(row, 3)->text());
}

// Reads the tick as it is now. When the store accepts it nothing more happens; otherwise the list
// is read again.
void ReplacementListWindow::StoreTick(int row) {
  const bool ticked = list_->item(row, kIdColumn)->checkState() == Qt::Checked;
  if (SetReplacementEnabled(cursor_, RowId(row), ticked).ok()) return;
  // The list is read again once the view has finished with the item it is changing.
  QMetaObject::invokeMethod(
      this, [this] { (void)Fill(); }, Qt::QueuedConnection);
}

// Add passes -1, so every row is compared; Change passes its own row, so keeping that row's find
// text passes. The comparison is an exact match of the displayed texts.
bool ReplacementListWindow::FindBoxAcceptable(int row) {
  const QString find = find_->text();
  if (find.isEmpty()) {
    SetStatus(QStringLiteral("查找内容不能为空"), {});
    return false;
  }
  for (int other = 0; other < list_->rowCount(); ++other) {
    if (other != row && list_->item(other, 1)->text() == find) {
      SetStatus(QStringLiteral("已有查找“%1”的行").arg(find), {});
      return false;
    }
  }
  return true;
}

void ReplacementListWindow::Add() {
  if (!FindBoxAcceptable(-1)) return;
  // The row shown is built from the record the store returns, so its id comes from the store. The
  // new row is appended without being selected.
  const Result<Replacement> added =
      AddReplacement(cursor_, {0, QStringToGbk(find_->text()), QStringToGbk(replacement_->text()),
                               QStringToGbk(link_->text()), true});
  if (!added.ok()) {
    SetStatus(QStringLiteral("添加数据失败"), added.status());
    return;
  }
  AppendRow(*added);
  SetStatus(QStringLiteral("添加数据成功"), {});
}

// On success the row's texts come from the record the store returns. On failure Fill reads the
// table again and keeps the same record selected by its id.
void ReplacementListWindow::Change() {
  const int row = SelectedRow();
  if (row < 0) {
    SetStatus(QStringLiteral("修改数据失败"), {ErrorCode::kInvalid, "no row is selected"});
    return;
  }
  if (!FindBoxAcceptable(row)) return;
  const Result<Replacement> changed =
      ChangeReplacement(cursor_, RowId(row), QStringToGbk(find_->text()),
                        QStringToGbk(replacement_->text()), QStringToGbk(link_->text()));
  if (!changed.ok()) {
    (void)Fill();
    SetStatus(QStringLiteral("修改数据失败"), changed.status());
    return;
  }
  SetRowTexts(row, *changed);
  SetStatus(QStringLiteral("修改数据成功"), {});
}

// Asks with the row's find text; answering no changes nothing.
void ReplacementListWindow::Delete() {
  const int row = SelectedRow();
  if (row < 0) {
    SetStatus(QStringLiteral("删除数据失败"), {ErrorCode::kInvalid, "no row is selected"});
    return;
  }
  if (!AskYesNo(this, windowTitle(),
                QStringLiteral("删除查找“%1”的这一行？").arg(list_->item(row, 1)->text()))) {
    return;
  }
  if (const Status deleted = DeleteReplacement(cursor_, RowId(row)); !deleted.ok()) {
    (void)Fill();
    SetStatus(QStringLiteral("删除数据失败"), deleted);
    return;
  }
  // Removing the row moves the focus to another row, which is not a choice of the user:
  // the edit boxes keep their texts, and no row is selected.
  filling_ = true;
  list_->removeRow(row);
  list_->clearSelection();
  filling_ = false;
  SetStatus(QStringLiteral("删除数据成功"), {});
}

// All ids go to the store in one call, and an empty list sends an empty set. The ticks on screen
// change only after the store accepts, and through SetTick, so no row is stored a second time.
void ReplacementListWindow::SetAllTicks(bool ticked) {
  std::vector<std::int32_t> ids;
  for (int row = 0; row < list_->rowCount(); ++row) ids.push_back(RowId(row));
  if (!SetAllReplacementsEnabled(cursor_, ids, ticked).ok()) {
    (void)Fill();
    return;
  }
  for (int row = 0; row < list_->rowCount(); ++row) SetTick(row, ticked);
}

// Centres by kOuterSize, not by the current frame. For an owner frame of 1000×700 at (100, 50),
// the window moves to (100 + 589/2, 50 + 376/2) = (394, 238). Without an owner, neither the move
// nor the widening happens.
void ReplacementListWindow::CentreOverOwner() {
  const QWidget* owner = parentWidget();
  if (owner == nullptr) return;
  const QRect outer = owner->frameGeometry();
  status_part_->setMinimumWidth(0);
  status_part_->setMaximumWidth(outer.width());
  move(outer.left() + (outer.width() - kOuterSize.width()) / 2,
       outer.top() + (outer.height() - kOuterSize.height()) / 2);
}

// Centres again at every showing, so the window follows an owner that has moved.
void ReplacementListWindow::showEvent(QShowEvent* event) {
  CentreOverOwner();
  QDialog::showEvent(event);
}

void ReplacementListWindow::resizeEvent(QResizeEvent* event) {
  CentreOverOwner();
  QDialog::resizeEvent(event);
}

}  // namespace qinghe

#include "replacement_list_window.moc"
