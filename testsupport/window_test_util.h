// For window tests: scripts in a browser page, result documents and the program's word
// database.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWidget>
#include <utility>
#include <vector>

#include "base/gbk_text.h"
#include "base/scramble.h"
#include "base/status.h"
#include "store/database_file.h"
#include "testsupport/gbk_literal.h"

namespace qinghe {

// The control named `name` (its object name) below `root`; a missing one ends the test
// program, since no check could go on without it.
template <typename T>
T* FindControl(const QWidget& root, const char* name) {
  T* control = root.findChild<T*>(QString::fromUtf8(name));
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

// The rows of a data function for characters that code page 936 cannot write, which the
// program carries: "character" and "through_panes" (false where a pane gives the character
// back as a reference, as U+00A0 comes out as "&nbsp;").
inline void AddOtherCharacterRows() {
  QTest::addColumn<QString>("character");
  QTest::addColumn<bool>("through_panes");  // U+00A0 comes out of a pane as "&nbsp;"
  QTest::newRow("emoji") << QStringLiteral("😀") << true;
  QTest::newRow("outside the BMP") << QStringLiteral("𠮷") << true;
  QTest::newRow("trade mark") << QStringLiteral("™") << true;
  QTest::newRow("no-break space") << QStringLiteral("\u00A0") << false;
  QTest::newRow("private use") << QStringLiteral("\uE000") << true;
}

}  // namespace qinghe

namespace QTest {

// QCOMPARE of a pane read (BrowserBridge) with the text expected: a failed read fails the
// comparison with its reason.
inline bool qCompare(const qinghe::Result<qinghe::GbkText>& actual, const qinghe::GbkText& expected,
                     const char* actual_expression, const char* expected_expression,
                     const char* file, int line) {
  if (!actual.ok()) {
    QTest::qFail(actual.status().message().c_str(), file, line);
    return false;
  }
  return qCompare(actual.value(), expected, actual_expression, expected_expression, file, line);
}

}  // namespace QTest

namespace qinghe {

// While it lives, answers "不保存" to every question about unsaved work, so that tests
// that are not about the question can replace the editor's article.
class UnsavedWorkDiscarder : public QObject {
 public:
  UnsavedWorkDiscarder() {
    connect(&poll_, &QTimer::timeout, this, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("不保存")) button->click();
      }
    });
    poll_.start(10);
  }

 private:
  QTimer poll_;
};

// Runs `script` in the page's script world of the program (not the page's own) and waits
// for its result.
inline QVariant Evaluate(QWebEnginePage& page, const QString& script) {
  QVariant result;
  bool done = false;
  page.runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  if (!QTest::qWaitFor([&] { return done; }, 10000)) qWarning("script timed out");
  return result;
}

// The HTML body of a document, as the result pane's whole markup wraps it.
inline GbkText DocumentWith(const QString& body) {
  return Gbk((QStringLiteral("<html><head></head><body>") + body + QStringLiteral("</body></html>"))
                 .toStdString());
}

// Writes a database file of the program whose word table holds `pairs` (plain words).
inline void WriteDatabase(const QString& path,
                          const std::vector<std::pair<QString, QString>>& pairs) {
  std::vector<StoredWordPair> stored;
  for (const auto& [a, b] : pairs) {
    stored.emplace_back(Unscramble(Gbk(a.toStdString())), Unscramble(Gbk(b.toStdString())));
  }
  const Result<ByteSeq> image = BuildDatabaseImage(stored, kDatabasePassword);
  QVERIFY2(image.ok(), image.status().message().c_str());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(image->data(), static_cast<qint64>(image->size()));
}

}  // namespace qinghe
