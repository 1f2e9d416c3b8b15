// The program's message boxes.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

#include "base/status.h"

namespace qinghe {

// Shows a message box without an owner window, with the given icon and one OK button, and
// returns when the user has closed it.
//
// Test hook: when the environment variable QINGHE_TEST_CLOSE_MESSAGES is set, the box
// writes "title<TAB>text" as a line to standard error and closes itself as soon as it is
// shown. The start-up test sets it on the program it starts, so that the program's
// messages can be read without a person to close them; such a program also skips the
// update check at start-up (it asks no server).
void ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text);

// The same box without a modal loop: shows it and returns at once; `closed` runs when the
// user has closed it. The test hook above applies as well.
void ShowModelessMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                            std::function<void()> closed);

// What the user answered to the question about unsaved work.
enum class UnsavedAnswer { kSave, kDiscard, kCancel };

// Asks `text` in a box titled `title` with the buttons "保存", "不保存" and "取消"; "保存"
// is the default, Escape and closing the box cancel. Under the test hook above it answers
// "取消".
UnsavedAnswer AskAboutUnsavedWork(QWidget* parent, const QString& title, const QString& text);

// Asks `text` in a box titled `title` with the buttons "是" and "否", "否" the default;
// true when the user chose "是". Under the test hook above it answers with the default.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

// The one place where the libraries' errors reach the user: a box titled "错误" with the
// error's message (the data engine's description for a table that cannot be read).
void ShowError(const Status& status);

}  // namespace qinghe
