// The record of each draw on standard output: the vorlane-render command line
// of the picture shown, its quoting for a shell, and that the renderer makes
// the window's picture from it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "draw_record.h"
#include "form1.h"
#include "shell_quote.h"
#include "support.h"

using namespace vorlane;
using vorlane::MemoryForm;
using vorlane::testing::BoxRecorder;
using vorlane::testing::ExpectedPicture;

namespace {

// Every reading a millisecond later than the one before, so that a line's seed
// tells which new dot field it came from.
class SteppingClock : public Clock {
 public:
  explicit SteppingClock(uint32_t first) : next_(first) {}
  uint32_t MillisecondsSinceMidnight() override { return next_++; }

 private:
  uint32_t next_;
};

// A stream whose every write fails, as standard output does when it is closed.
class FailingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// The line of a default draw, up to the seed.
const std::string kDefaults =
    "--style dots --field circular --canvas-width 600 --canvas-height 600 --block-size-x 10 --block-size-y 10 "
    "--dot-size 2 --shift-distance 10 --phi 60 --sn-ratio 100";

QStringList Lines(const std::ostringstream& out) {
  return QString::fromStdString(out.str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What `sh` hands over for the word: the text back, byte for byte.
QByteArray ThroughShell(const std::string& word) {
  QProcess sh;
  sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString("printf %s " + word)});
  sh.waitForFinished();
  return sh.readAllStandardOutput();
}

}  // namespace

class DrawRecordTests : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void quotingKeepsEveryTextForTheShell_data();
  void quotingKeepsEveryTextForTheShell();

  void oneLinePerCommandForThePictureShown_data();
  void oneLinePerCommandForThePictureShown();
  void fieldsAreWrittenAsTyped();
  void failedDrawsWriteNothing();
  void aFailingStreamDisturbsNothing();

  void theRendererMakesTheWindowsPicture_data();
  void theRendererMakesTheWindowsPicture();

 private:
  std::unique_ptr<BoxRecorder> boxes_;
  std::unique_ptr<SteppingClock> clock_;
  std::ostringstream out_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString old_dir_;
};

void DrawRecordTests::init() {
  boxes_ = std::make_unique<BoxRecorder>();
  clock_ = std::make_unique<SteppingClock>(46800123);
  out_.str("");
  out_.clear();
  form_ = std::make_unique<TForm1>(clock_.get(), &out_);
  // Shown, so that clicks on selector items and labels reach them as the
  // user's do.
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  dir_ = std::make_unique<QTemporaryDir>();
  old_dir_ = QDir::currentPath();
  QDir::setCurrent(dir_->path());
}

void DrawRecordTests::cleanup() {
  QDir::setCurrent(old_dir_);
  form_.reset();
  clock_.reset();
  boxes_.reset();
  dir_.reset();
}

// ---------------------------------------------------------------- quoting

void DrawRecordTests::quotingKeepsEveryTextForTheShell_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("quoted");
  QTest::newRow("plain number") << QByteArray("600") << QByteArray("600");
  QTest::newRow("sign and path characters") << QByteArray("-5+a/b.c:d=e@f%g,h_") << QByteArray("-5+a/b.c:d=e@f%g,h_");
  QTest::newRow("empty") << QByteArray("") << QByteArray("''");
  QTest::newRow("leading space") << QByteArray(" 10") << QByteArray("' 10'");
  QTest::newRow("dollar") << QByteArray("$1F") << QByteArray("'$1F'");
  QTest::newRow("single quote") << QByteArray("it's") << QByteArray("'it'\\''s'");
  QTest::newRow("only quotes") << QByteArray("''") << QByteArray("''\\'''\\'''");
  QTest::newRow("double quote, backslash") << QByteArray("\"a\\b\"") << QByteArray("'\"a\\b\"'");
  QTest::newRow("expansions") << QByteArray("`ls` $(ls) *?[a] ~ {1,2} !x")
                              << QByteArray("'`ls` $(ls) *?[a] ~ {1,2} !x'");
  QTest::newRow("separators") << QByteArray("1;2|3&4>5<6#7") << QByteArray("'1;2|3&4>5<6#7'");
  QTest::newRow("tab and newline") << QByteArray("1\t2\n3") << QByteArray("'1\t2\n3'");
  QTest::newRow("full-width digits") << QByteArray("１０") << QByteArray("'１０'");
}

void DrawRecordTests::quotingKeepsEveryTextForTheShell() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, quoted);
  const std::string word = ui::ShellQuote(text.toStdString());
  QCOMPARE(QByteArray::fromStdString(word), quoted);
  QCOMPARE(ThroughShell(word), text);
}

// ---------------------------------------------------------------- the lines

void DrawRecordTests::oneLinePerCommandForThePictureShown_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("line");
  // The start-up draw read the clock once (46800123); the next reading is 46800124.
  QTest::newRow("spiral button, type shown")
      << "Button1" << QString::fromStdString("vorlane-render --stimulus spiral " + kDefaults + " --seed 46800124");
  // Two new dot fields: the command's own, then the nested draw's, whose dots
  // and random sequence the picture continues.
  QTest::newRow("parallel button, type changed")
      << "Button7"
      << QString::fromStdString("vorlane-render --stimulus parallel --previous-type spiral " + kDefaults +
                                " --seed 46800125");
  QTest::newRow("hyperbolic button, type changed")
      << "Button8"
      << QString::fromStdString("vorlane-render --stimulus hyperbolic --previous-type spiral " + kDefaults +
                                " --seed 46800125");
  // The user's choice of a type is shown before the draw: no nested draw.
  QTest::newRow("type selector") << "RadioGroup2_1"
                                 << QString::fromStdString("vorlane-render --stimulus parallel " + kDefaults +
                                                           " --seed 46800124");
  QTest::newRow("pair style selector")
      << "RadioGroup1_1"
      << "vorlane-render --stimulus spiral --style lines --field circular --canvas-width 600 --canvas-height 600 "
         "--block-size-x 10 --block-size-y 10 --dot-size 2 --shift-distance 10 --phi 60 --sn-ratio 100 --seed 46800124";
  QTest::newRow("field shape selector")
      << "RadioGroup3_0"
      << "vorlane-render --stimulus spiral --style dots --field square --canvas-width 600 --canvas-height 600 "
         "--block-size-x 10 --block-size-y 10 --dot-size 2 --shift-distance 10 --phi 60 --sn-ratio 100 --seed 46800124";
  QTest::newRow("label") << "Label19"
                         << QString::fromStdString("vorlane-render --stimulus spiral " + kDefaults +
                                                   " --seed 46800124");
}

void DrawRecordTests::oneLinePerCommandForThePictureShown() {
  QFETCH(QString, command);
  QFETCH(QString, line);
  TForm1& f = *form_;
  QCOMPARE(Lines(out_), QStringList{QString::fromStdString("vorlane-render --stimulus spiral " + kDefaults +
                                                           " --seed 46800123 --out vorlane.bmp")});
  out_.str("");
  QTest::mouseClick(f.findChild<QWidget*>(command), Qt::LeftButton, {}, QPoint(2, 2));
  QCOMPARE(Lines(out_), QStringList{line + " --out vorlane.bmp"});
  QVERIFY(boxes_->boxes.empty());
}

void DrawRecordTests::fieldsAreWrittenAsTyped() {
  TForm1& f = *form_;
  // Texts the engine takes as they are, which a shell would split or expand.
  f.Edit1->setText(" 10");
  f.Edit3->setText("$1F");
  f.Edit4->setText("+60");
  f.Edit6->setText("x2");
  f.Edit7->setText("0600");
  out_.str("");
  QTest::mouseClick(f.Button1, Qt::LeftButton);
  QCOMPARE(boxes_->Texts(), QStringList());
  QCOMPARE(Lines(out_), QStringList{"vorlane-render --stimulus spiral --style dots --field circular "
                                    "--canvas-width 0600 --canvas-height 600 --block-size-x ' 10' --block-size-y 10 "
                                    "--dot-size x2 --shift-distance '$1F' --phi +60 --sn-ratio 100 --seed 46800124 "
                                    "--out vorlane.bmp"});

  // A ramp's step writes the ratio into its field, then draws.
  f.Edit9->setText("50");
  out_.str("");
  f.Timer1->Tick();
  QCOMPARE(Lines(out_).size(), 1);
  QVERIFY(Lines(out_)[0].contains(" --sn-ratio 55 --seed 46800125 "));
}

void DrawRecordTests::failedDrawsWriteNothing() {
  TForm1& f = *form_;
  out_.str("");
  // A bad text read by the draw, one read by the new dot field, and one read
  // by the nested draw of a type change.
  f.Edit9->setText("abc");
  QTest::mouseClick(f.Button1, Qt::LeftButton);
  f.Edit9->setText("100");
  f.Edit1->setText("0");
  QTest::mouseClick(f.Button1, Qt::LeftButton);
  f.Edit1->setText("10");
  f.Edit4->setText("x");
  QTest::mouseClick(f.Button7, Qt::LeftButton);
  QCOMPARE(boxes_->boxes.size(), size_t{3});
  QCOMPARE(out_.str(), std::string());

  // The next draw that completes writes its line again.
  f.Edit4->setText("60");
  QTest::mouseClick(f.Button7, Qt::LeftButton);
  QCOMPARE(Lines(out_).size(), 1);
  QVERIFY(Lines(out_)[0].startsWith("vorlane-render --stimulus parallel --style"));  // shown before: parallel
}

void DrawRecordTests::aFailingStreamDisturbsNothing() {
  FailingBuffer failing;
  std::ostream closed(&failing);
  SteppingClock clock(46800123);
  TForm1 form(&clock, &closed);
  QTest::mouseClick(form.Button7, Qt::LeftButton);
  QVERIFY(boxes_->boxes.empty());
  QVERIFY(closed.good());  // cleared, so that it would carry the next line if it could
  MemoryForm settings;
  QCOMPARE(form.Image1->Picture().Pixels(), ExpectedPicture(settings, kParallel, kSpiral, 46800125));
}

// ---------------------------------------------------------------- the round trip

void DrawRecordTests::theRendererMakesTheWindowsPicture_data() {
  QTest::addColumn<QString>("setup");
  QTest::newRow("start-up draw") << "";
  QTest::newRow("texts that need quoting, lines, square") << "quoted";
  QTest::newRow("type changed by the command") << "parallel";
}

void DrawRecordTests::theRendererMakesTheWindowsPicture() {
  QFETCH(QString, setup);
  TForm1& f = *form_;
  const QString renderer = QStringLiteral(VORLANE_RENDER);
  if (setup == "quoted") {
    f.Edit1->setText(" 8");
    f.Edit3->setText("$1F");
    f.Edit9->setText("50");
    QTest::mouseClick(f.RadioGroup1->Item(1), Qt::LeftButton);
    QTest::mouseClick(f.RadioGroup3->Item(0), Qt::LeftButton);
  } else if (setup == "parallel") {
    f.Edit9->setText("50");  // noise pairs show whether the nested draw's random sequence was followed
    QTest::mouseClick(f.Button7, Qt::LeftButton);
  }
  QVERIFY(boxes_->boxes.empty());
  const QStringList lines = Lines(out_);
  QVERIFY(!lines.isEmpty());
  f.Edit5->setText("window.bmp");
  QTest::mouseClick(f.Button3, Qt::LeftButton);

  // The line as printed, run by a shell that finds this build's renderer.
  QProcess sh;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PATH", QFileInfo(renderer).absolutePath() + ":" + env.value("PATH"));
  sh.setProcessEnvironment(env);
  sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), lines.last()});
  QVERIFY(sh.waitForFinished(60000));
  QVERIFY2(sh.exitCode() == 0, sh.readAllStandardError().constData());
  QFile window("window.bmp"), rendered("vorlane.bmp");
  QVERIFY(window.open(QIODevice::ReadOnly) && rendered.open(QIODevice::ReadOnly));
  QVERIFY(window.readAll() == rendered.readAll());
}

QTEST_MAIN(DrawRecordTests)
#include "ui_draw_record_tests.moc"
