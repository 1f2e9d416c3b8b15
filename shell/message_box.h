// The program's message boxes.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

#include "base/status.h"

namespace qinghe {

// What a test puts in place of the user: called with each box's title and text when the
// box is shown; the box then closes itself at once (OK, "取消" or "否").
using MessageBoxObserver = std::function<void(const QString& title, const QString& text)>;

// Installs `observer` for every box shown from now on; an empty observer lets the boxes
// wait for the user again. Called on the window's thread, before the boxes it concerns.
void SetMessageBoxObserver(MessageBoxObserver observer);

// Shows a message box without an owner window, with the given icon and one OK button, and
// returns when the user has closed it.
void ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text);

// The same box without a modal loop: shows it and returns at once; `closed` runs when the
// user has closed it.
void ShowModelessMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                            std::function<void()> closed);

// What the user answered to the question about unsaved work.
enum class UnsavedAnswer { kSave, kDiscard, kCancel };

// Asks `text` in a box titled `title` with the buttons "保存", "不保存" and "取消"; "保存"
// is the default, Escape and closing the box cancel.
UnsavedAnswer AskAboutUnsavedWork(QWidget* parent, const QString& title, const QString& text);

// Asks `text` in a box titled `title` with the buttons "是" and "否", "否" the default;
// true when the user chose "是".
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

// The one place where the libraries' errors reach the user: a box titled "错误" with the
// error's message (the data engine's description for a table that cannot be read).
void ShowError(const Status& status);

}  // namespace qinghe
