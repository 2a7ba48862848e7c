// The main window: its state right after start, its layout, and the draw,
// selector, label, save and close commands.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <memory>

#include "application.h"
#include "failure.h"
#include "form1.h"
#include "support.h"

using namespace vorlane;
using vorlane::MemoryForm;
using vorlane::testing::BoxRecorder;
using vorlane::testing::CountingClock;
using vorlane::testing::ExpectedPicture;

namespace {

// The settings the window shows, as an in-memory form for the reference
// picture.
MemoryForm SettingsOf(const TForm1& form) {
  // Copies every field's current text and the index of each of the three selectors into a fresh
  // in-memory form. ExpectedPicture can then rebuild the picture the window should show from
  // exactly the values the window holds now.
  MemoryForm m;
  for (const FieldInfo& info : kFields) m.Set(info.field, form.FieldText(info.field));
  for (Selector s : {Selector::PairStyle, Selector::FieldShape, Selector::StimulusType})
    m.Set(s, form.SelectorIndex(s));
  return m;
}

// Captures what the widget actually paints on screen and converts it to 32-bit RGB, so it compares
// pixel for pixel with the image SurfaceImage builds.
QImage Shown(ui::Image* image) { return image->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Wraps the surface's pixel array as a 32-bit RGB image whose rows are Width()*4 bytes with no
// padding. The qsizetype cast widens the stride before the multiply. copy() detaches the result
// from the surface's buffer so it stays valid afterwards.
QImage SurfaceImage(const DrawingSurface& s) {
  return QImage(reinterpret_cast<const uchar*>(s.Pixels().data()), s.Width(), s.Height(), qsizetype{s.Width()} * 4,
                QImage::Format_RGB32)
      .copy();
}

}  // namespace

// Each test gets a fresh window, box recorder and counting clock. It runs with the current folder
// switched to a temporary directory, so relative file names written by the save command land there
// and vanish with it.
class WindowTests : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void stateRightAfterStart();
  void failingStartUpDrawIsReportedUnderTheDefaultTitle();
  void layout_data();
  void layout();
  void fontsAndColours();
  void keyboardOrderAndStartFocus();
  void imageShowsTheSurfaceAndFollowsItsSize();
  void pictureLiesBeneathEveryControl_data();
  void pictureLiesBeneathEveryControl();

  void drawCommandSwitchingTypeDrawsTwiceAndShowsTheLast();
  void failureInTheNestedDrawIsReportedOnce();
  void labelClicks_data();
  void labelClicks();
  void selectorChanges();
  void keysThatDoNothing();
  void failingDrawsAreReportedAndTheWindowStaysUsable_data();
  void failingDrawsAreReportedAndTheWindowStaysUsable();
  void hiddenButtonMakesNewDotsOnly();

  void saveWritesTheSurfaceUnderTheNameAsTyped();
  void saveFailuresAreReportedAndWriteNothing_data();
  void saveFailuresAreReportedAndWriteNothing();

  void closeButtonClosesTheWindow();

 private:
  // Collects every error box opened while it exists, with its caption and text, so tests compare
  // messages instead of waiting on them.
  std::unique_ptr<BoxRecorder> boxes_;
  // Its reads count stands for the number of draws that ran: tests set it to 0 before a command
  // and compare afterwards, for example 2 when a command also switched the stimulus type.
  std::unique_ptr<CountingClock> clock_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<QTemporaryDir> dir_;
  // The folder current before init; cleanup restores it before dir_ is destroyed, so the temporary
  // folder is never current while it is removed.
  QString old_dir_;
};

// The recorder and clock are made before the form because the form's constructor already draws
// once and could open a box.
void WindowTests::init() {
  boxes_ = std::make_unique<BoxRecorder>();
  clock_ = std::make_unique<CountingClock>();
  form_ = std::make_unique<TForm1>(clock_.get());
  dir_ = std::make_unique<QTemporaryDir>();
  old_dir_ = QDir::currentPath();
  QDir::setCurrent(dir_->path());
}

// Teardown runs in reverse: the folder is restored first, the form goes before the clock it was
// given, then the recorder, and the temporary folder last.
void WindowTests::cleanup() {
  QDir::setCurrent(old_dir_);
  form_.reset();
  clock_.reset();
  boxes_.reset();
  dir_.reset();
}

// ---------------------------------------------------------------- start

void WindowTests::stateRightAfterStart() {
  TForm1& f = *form_;
  QCOMPARE(f.windowTitle(), QStringLiteral("Draw Vorlane (made by Telquor, October 2001)"));
  QCOMPARE(f.objectName(), QStringLiteral("Form1"));
  // The starting text of all eleven edits, each checked against its own default.
  const std::vector<std::pair<const ui::Edit*, const char*>> defaults = {
      {f.Edit1, "10"}, {f.Edit2, "10"},  {f.Edit3, "10"},  {f.Edit4, "60"},  {f.Edit5, "c:\\vorlane1.bmp"},
      {f.Edit6, "2"},  {f.Edit7, "600"}, {f.Edit8, "600"}, {f.Edit9, "100"}, {f.Edit10, "2000"},
      {f.Edit11, "5"}};
  for (auto [edit, text] : defaults) QCOMPARE(edit->Text(), std::string(text));
  // The engine's fields are those controls, with the shared defaults.
  for (const FieldInfo& info : kFields) QCOMPARE(f.FieldText(info.field), std::string(info.default_text));
  // Each selector is checked through the caption of its selected item, which proves the index and
  // the item labels together.
  QCOMPARE(f.RadioGroup1->Item(f.RadioGroup1->ItemIndex())->text(), QStringLiteral("dots"));
  QCOMPARE(f.RadioGroup2->Item(f.RadioGroup2->ItemIndex())->text(), QStringLiteral("渦巻き型"));
  QCOMPARE(f.RadioGroup3->Item(f.RadioGroup3->ItemIndex())->text(), QStringLiteral("circlular"));
  // isVisibleTo checks the button is hidden without the window having been shown.
  QVERIFY(!f.Button2->isVisibleTo(&f));
  QVERIFY(!f.Timer1->Enabled() && !f.Timer2->Enabled());
  // Both timers hold the same interval as Edit10's default, 2000 ms, although neither is running
  // yet.
  QCOMPARE(f.Timer1->Interval(), 2000);
  QCOMPARE(f.Timer2->Interval(), 2000);

  // The creation event drew one spiral with the defaults, and nothing failed.
  QCOMPARE(clock_->reads, 1);
  QVERIFY(boxes_->boxes.empty());
  // The start-up picture equals a reference drawn from default settings with a spiral following a
  // spiral, so the window's defaults agree with MemoryForm()'s.
  QCOMPARE(f.Image1->Picture().Pixels(), ExpectedPicture(MemoryForm(), kSpiral, kSpiral));
  // Image1 sits at 196,88 and takes the 600 by 600 canvas given by Edit7 and Edit8.
  QCOMPARE(f.Image1->geometry(), QRect(196, 88, 600, 600));
}

void WindowTests::failingStartUpDrawIsReportedUnderTheDefaultTitle() {
  // Own recorder and clock are needed because the failure must happen inside this form's
  // constructor, with the throwing hook set before construction.
  BoxRecorder boxes;
  CountingClock clock;
  // Every draw throws, so the very first one, run during construction, fails.
  clock.on_read = [] { throw Failure(msg::kOutOfResources); };
  TForm1 form(&clock);
  QCOMPARE(boxes.boxes.size(), size_t{1});
  // The window's own title is not yet in force, so the box carries the program's default caption,
  // here the test executable's name.
  QCOMPARE(boxes.boxes[0].caption, QStringLiteral("ui_window_tests"));
  QCOMPARE(boxes.boxes[0].text, QStringLiteral("システム リソースが足りません."));
  // Start-up goes on: the window is complete and shows the untouched surface.
  QCOMPARE(form.Image1->geometry(), QRect(196, 88, 600, 600));
  QCOMPARE(form.RadioGroup2->ItemIndex(), 0);
}

// One row per control: its object name, its place and size in the window, and the caption, edit
// text or group title it shows.
void WindowTests::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("caption");
  auto row = [](const char* name, QRect r, const QString& caption) {
    QTest::newRow(name) << QString::fromLatin1(name) << r << caption;
  };
  row("Button1", {16, 12, 145, 57}, "渦巻きを描く");
  row("Button7", {16, 76, 145, 57}, "平行パターンを描く");
  row("Button8", {16, 140, 145, 61}, "双曲線型を描く");
  row("RadioGroup2", {32, 216, 125, 105}, "stimulus type");
  row("RadioGroup1", {672, 12, 101, 61}, "type");
  row("RadioGroup3", {840, 404, 105, 69}, "field");
  row("Label5", {272, 16, 19, 16}, "phi");
  row("Edit4", {296, 12, 53, 27}, "60");
  row("Label6", {356, 16, 248, 16}, "deg (0 deg = radial, 90 deg = circular)");
  row("Label16", {172, 48, 119, 16}, "signal-noise  ratio");
  row("Edit9", {296, 44, 53, 27}, "100");
  row("Label17", {356, 48, 8, 16}, "%");
  row("Label11", {812, 8, 87, 16}, "canvas width");
  row("Edit7", {904, 4, 53, 24}, "600");
  row("Label13", {964, 8, 29, 16}, "pixel");
  row("Label12", {808, 28, 92, 16}, "canvas height");
  row("Edit8", {904, 28, 53, 24}, "600");
  row("Label14", {964, 28, 29, 16}, "pixel");
  row("Label1", {824, 60, 76, 16}, "block size x");
  row("Edit1", {904, 56, 53, 24}, "10");
  row("Label8", {964, 56, 29, 16}, "pixel");
  row("Label2", {824, 84, 77, 16}, "block size y");
  row("Edit2", {904, 80, 53, 24}, "10");
  row("Label7", {964, 84, 29, 16}, "pixel");
  row("Label10", {848, 112, 52, 16}, "dot size");
  row("Edit6", {904, 108, 53, 24}, "2");
  row("Label15", {964, 112, 29, 16}, "pixel");
  row("Label3", {812, 180, 90, 16}, "shift distance");
  row("Edit3", {904, 176, 53, 24}, "10");
  row("Label4", {964, 180, 29, 16}, "pixel");
  row("Button5", {56, 352, 93, 45}, "停止");
  row("Button4", {40, 416, 121, 37}, "ＳＮ比自動上昇");
  row("Button6", {40, 460, 121, 37}, "ＳＮ比自動下降");
  row("Label21", {39, 516, 29, 16}, "step");
  row("Edit11", {76, 512, 45, 24}, "5");
  row("Label22", {127, 516, 8, 16}, "%");
  row("Label19", {55, 556, 96, 16}, "刺激呈示間隔");
  row("Edit10", {56, 576, 97, 24}, "2000");
  row("Label18", {155, 580, 19, 16}, "ms");
  row("Button3", {844, 612, 101, 25}, "save image");
  row("Label9", {856, 640, 60, 16}, "file name");
  row("Edit5", {808, 656, 181, 24}, "c:\\vorlane1.bmp");
  row("BitBtn1", {44, 628, 109, 53}, "閉じる(&C)");
  row("Image1", {196, 88, 600, 600}, "");
  row("Button2", {812, 228, 181, 41}, "draw new random dots");
}

void WindowTests::layout() {
  QFETCH(QString, name);
  QFETCH(QRect, place);
  QFETCH(QString, caption);
  // Controls are found by object name, so a renamed control fails the row at once.
  auto* w = form_->findChild<QWidget*>(name);
  QVERIFY(w != nullptr);
  // Every control is a direct child of the window, placed absolutely rather than by a layout.
  QCOMPARE(w->parentWidget(), form_.get());
  QCOMPARE(w->pos(), place.topLeft());
  if (qobject_cast<QLabel*>(w) != nullptr) {
    // A label is at least its layout size; a wider stand-in font may widen it.
    QVERIFY(w->width() >= place.width() && w->height() >= place.height());
    QCOMPARE(qobject_cast<QLabel*>(w)->text(), caption);
  } else {
    QCOMPARE(w->size(), place.size());
  }
  // Whichever text property the widget's type has is compared with the row's caption.
  if (auto* b = qobject_cast<QAbstractButton*>(w)) QCOMPARE(b->text(), caption);
  if (auto* e = qobject_cast<QLineEdit*>(w)) QCOMPARE(e->text(), caption);
  if (auto* g = qobject_cast<QGroupBox*>(w)) QCOMPARE(g->title(), caption);

  // Resizing the window moves nothing.
  form_->resize(500, 400);
  // Positions are fixed: shrinking the window to 500 by 400 moves no control.
  QCOMPARE(w->pos(), place.topLeft());
}

void WindowTests::fontsAndColours() {
  TForm1& f = *form_;
  const QString gothic = QStringLiteral("ＭＳ Ｐゴシック");
  QCOMPARE(f.font().family(), gothic);
  QCOMPARE(f.font().pixelSize(), 16);
  QVERIFY(!f.font().bold());
  // Where the font is missing it is drawn with a stand-in of Japanese glyphs.
  QVERIFY(QFontInfo(f.font()).family() != QStringLiteral("DejaVu Sans") || QFontDatabase::hasFamily(gothic));

  // One widget's expected font: family, pixel size and boldness.
  struct Expect {
    QWidget* w;
    QString family;
    int pixels;
    bool bold;
  };
  for (const Expect& e :
       {Expect{f.Button1, gothic, 21, true}, Expect{f.Button7, gothic, 16, true}, Expect{f.Button8, gothic, 16, true},
        Expect{f.Edit4, "Arial", 16, true}, Expect{f.Edit9, "Arial", 16, true}, Expect{f.Edit1, gothic, 16, false},
        Expect{f.Label19, gothic, 16, false}, Expect{f.RadioGroup2, gothic, 16, false}}) {
    QCOMPARE(e.w->font().family(), e.family);
    QCOMPARE(e.w->font().pixelSize(), e.pixels);
    QCOMPARE(e.w->font().bold(), e.bold);
  }
  // The angle and ratio edits draw their text in their own colours.
  QCOMPARE(f.Edit4->palette().color(QPalette::Text), QColor(128, 0, 128));
  QCOMPARE(f.Edit9->palette().color(QPalette::Text), QColor(0, 128, 128));

  QVERIFY(!f.BitBtn1->icon().isNull());
  // No button is default or auto-default, so Enter in an edit presses nothing; keysThatDoNothing
  // relies on this.
  QVERIFY(!f.Button1->isDefault() && !f.Button1->autoDefault() && !f.BitBtn1->autoDefault());
}

void WindowTests::keyboardOrderAndStartFocus() {
  TForm1& f = *form_;
  f.show();
  QVERIFY(QTest::qWaitForWindowActive(&f));
  // On first showing, the close button holds the focus.
  QCOMPARE(f.focusWidget(), f.BitBtn1);

  const QStringList expected = {"Button1",     "Edit1",   "Edit2",       "Edit3",   "Edit4",       "Edit5",
                                "Button3",     "Edit6",   "Edit7",       "Edit8",   "RadioGroup1", "Edit9",
                                "Button4",     "Button5", "Edit10",      "Button6", "Edit11",      "Button7",
                                "RadioGroup2", "Button8", "RadioGroup3", "BitBtn1"};
  QStringList order;
  // One Tab per expected stop; the list ends with BitBtn1, so after the last press the focus has
  // wrapped back to where it started.
  for (int i = 0; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* w = QApplication::focusWidget();
    // A radio group is one stop, on its selected item.
    if (auto* group = dynamic_cast<ui::RadioGroup*>(w->parentWidget())) {
      // The focused radio button must be the group's selected item.
      QCOMPARE(w, static_cast<QWidget*>(group->Item(group->ItemIndex())));
      w = group;
    }
    order << w->objectName();
  }
  QCOMPARE(order, expected);
  // Still only the start-up draw: no focus change triggered a draw.
  QCOMPARE(clock_->reads, 1);  // moving the focus ran nothing
}

void WindowTests::imageShowsTheSurfaceAndFollowsItsSize() {
  TForm1& f = *form_;
  // The on-screen pixels equal the surface's pixels exactly.
  QCOMPARE(Shown(f.Image1), SurfaceImage(f.Image1->Picture()));

  f.Edit7->setText("300");
  f.Edit8->setText("200");
  // Button8 redraws on a 300 by 200 canvas; Image1 takes that size while keeping its top-left
  // corner.
  QTest::mouseClick(f.Button8, Qt::LeftButton);
  QCOMPARE(f.Image1->geometry(), QRect(196, 88, 300, 200));
  QCOMPARE(Shown(f.Image1), SurfaceImage(f.Image1->Picture()));

  // A canvas of no pixels leaves an empty image; nothing fails.
  f.Edit7->setText("-5");
  // A width of -5 yields a surface with no pixels: Image1 keeps its place, becomes zero wide, and
  // no box opens.
  QTest::mouseClick(f.Button1, Qt::LeftButton);
  QCOMPARE(f.Image1->pos(), QPoint(196, 88));
  QCOMPARE(f.Image1->width(), 0);
  QVERIFY(boxes_->boxes.empty());
}

// Both sizes reach past the right-hand and save controls from Image1's origin at 196,88, for
// example 196 + 800 = 996 and 88 + 600 = 688.
void WindowTests::pictureLiesBeneathEveryControl_data() {
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::newRow("1200 x 1000") << "1200"
                               << "1000";
  QTest::newRow("800 x 600") << "800"
                             << "600";
}

// A canvas larger than the picture's room reaches under the right-hand
// controls and the save controls: each stays visible and answers the mouse
// above the picture, labels included, and "save image" saves the whole
// picture. Clicks go to the window at a place, as the window system sends
// them, so the stacking decides who gets them.
void WindowTests::pictureLiesBeneathEveryControl() {
  QFETCH(QString, width);
  QFETCH(QString, height);
  TForm1& f = *form_;
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  f.Edit7->setText(width);
  f.Edit8->setText(height);
  f.Edit5->setText("big.bmp");
  QTest::mouseClick(f.Button1, Qt::LeftButton);
  // Image1 takes exactly the typed canvas size.
  QCOMPARE(f.Image1->size(), QSize(width.toInt(), height.toInt()));

  // The picture is the lowest control; every other one is found at its own place.
  const QList<QWidget*> stack = f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // Widget children are listed in stacking order, so Image1 first means it lies below every other
  // control.
  QCOMPARE(stack.first(), static_cast<QWidget*>(f.Image1));
  int covered = 0;
  for (QWidget* w : stack) {
    if (w == f.Image1 || !w->isVisibleTo(&f)) continue;
    const QPoint centre = w->geometry().center();
    // Controls whose centre lies over the picture are counted; at least ten must be covered for
    // the stacking check to mean anything.
    if (f.Image1->geometry().contains(centre)) ++covered;
    QWidget* found = f.childAt(centre);
    // childAt may return an inner part of a control, such as a group's radio button, so a
    // descendant also counts as found.
    QVERIFY2(found == w || w->isAncestorOf(found), qPrintable(w->objectName()));
  }
  QVERIFY(covered >= 10);

  // A label and a selector over the picture look in the window exactly as
  // they do on their own: none of the picture shows through them.
  const QImage window = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (QWidget* w : {static_cast<QWidget*>(f.Label9), static_cast<QWidget*>(f.RadioGroup3)}) {
    QVERIFY(f.Image1->geometry().contains(w->geometry()));
    const QImage alone = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The window's pixels under the control must equal the control grabbed alone, so none of the
    // picture shows through it.
    QVERIFY2(window.copy(w->geometry()) == alone, qPrintable(w->objectName()));
  }

  // A selector over the picture answers a click: the field becomes square.
  QRadioButton* square = f.RadioGroup3->Item(0);
  // The click goes to the window handle at window coordinates, so Qt's stacking, not the test,
  // picks the receiver.
  QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, square->mapTo(&f, square->rect().center()));
  QCOMPARE(f.RadioGroup3->ItemIndex(), 0);

  // Button3 is clicked the same way, through the window at its centre, even though it lies over
  // the picture.
  QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, f.Button3->geometry().center());
  QVERIFY(boxes_->boxes.empty());
  QFile file("big.bmp");
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // A 54-byte header and 4 bytes per pixel with no row padding: 800 by 600 gives 54 + 1,920,000
  // bytes.
  QCOMPARE(bytes.size(), 54 + width.toInt() * height.toInt() * 4);
  // Reads a little-endian 32-bit value at a byte offset into the header; offsets 18 and 22 are
  // compared with width and height.
  const auto le32 = [&](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
  QCOMPARE(le32(18), width.toInt());
  QCOMPARE(le32(22), height.toInt());
  // Every pixel, bottom row first, blue, green, red, 0.
  const DrawingSurface& s = f.Image1->Picture();
  QByteArray expected;
  expected.reserve(qsizetype{s.Width()} * s.Height() * 4);
  // Rows are built from y = Height-1 down to 0 to match the bottom-up order in the file.
  for (int y = s.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < s.Width(); ++x) {
      // Pixels are stored row by row; the size_t casts keep y*Width from overflowing int on large
      // canvases.
      const uint32_t p = s.Pixels()[static_cast<size_t>(y) * static_cast<size_t>(s.Width()) + static_cast<size_t>(x)];
      // Each pixel is written as its low byte, then bits 8-15, then bits 16-23, then a zero byte.
      expected.append(static_cast<char>(p & 0xFF)).append(static_cast<char>((p >> 8) & 0xFF));
      expected.append(static_cast<char>((p >> 16) & 0xFF)).append('\0');
    }
  }
  QVERIFY(bytes.mid(54) == expected);
}

// ---------------------------------------------------------------- draw commands

void WindowTests::drawCommandSwitchingTypeDrawsTwiceAndShowsTheLast() {
  TForm1& f = *form_;
  // With noise pairs the random choices show whether the nested draw ran first.
  f.Edit9->setText("50");
  // The count is reset so only this command's draws are counted.
  clock_->reads = 0;
  QTest::mouseClick(f.Button7, Qt::LeftButton);
  QCOMPARE(clock_->reads, 2);  // the nested draw, then the command's own
  QCOMPARE(f.RadioGroup2->ItemIndex(), 1);
  QVERIFY(f.RadioGroup2->Item(1)->isChecked());
  // The picture matches a parallel draw that followed a spiral's random choices and differs from
  // one that followed a parallel draw, which proves the nested draw ran first.
  QCOMPARE(f.Image1->Picture().Pixels(), ExpectedPicture(SettingsOf(f), kParallel, kSpiral));
  QVERIFY(f.Image1->Picture().Pixels() != ExpectedPicture(SettingsOf(f), kParallel, kParallel));

  clock_->reads = 0;
  QTest::mouseClick(f.Button7, Qt::LeftButton);
  // With parallel already selected, the command draws only once.
  QCOMPARE(clock_->reads, 1);
  QCOMPARE(f.Image1->Picture().Pixels(), ExpectedPicture(SettingsOf(f), kParallel, kParallel));

  clock_->reads = 0;
  QTest::mouseClick(f.Button8, Qt::LeftButton);
  // Button8 switches the type to hyperbolic, so again a nested draw runs before the command's own.
  QCOMPARE(clock_->reads, 2);
  QCOMPARE(f.RadioGroup2->ItemIndex(), 2);
  QCOMPARE(f.Image1->Picture().Pixels(), ExpectedPicture(SettingsOf(f), kHyperbolic, kParallel));
  QVERIFY(boxes_->boxes.empty());
}

void WindowTests::failureInTheNestedDrawIsReportedOnce() {
  TForm1& f = *form_;
  // The new dot field reads no angle; the pattern draw does: the nested draw
  // fails first.
  f.Edit4->setText("abc");
  clock_->reads = 0;
  QTest::mouseClick(f.Button7, Qt::LeftButton);
  // Both draws still run although the first fails, yet only one box opens.
  QCOMPARE(clock_->reads, 2);
  QCOMPARE(boxes_->Texts(), QStringList{"'abc' は数値ではありません."});
  // The type switch stays in place despite the failure.
  QCOMPARE(f.RadioGroup2->ItemIndex(), 1);
  // This box carries the application title, unlike the start-up failure, which used the default
  // caption.
  QCOMPARE(boxes_->boxes[0].caption, ui::ApplicationTitle());
}

// The four labels by the ramp controls draw a spiral when clicked; the other labels and the image
// run nothing.
void WindowTests::labelClicks_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("draws");
  for (const char* name : {"Label18", "Label19", "Label21", "Label22"}) QTest::newRow(name) << name << true;
  for (const char* name : {"Label1", "Label5", "Label6", "Label9", "Label16", "Label17", "Image1"}) {
    QTest::newRow(name) << name << false;
  }
}

void WindowTests::labelClicks() {
  QFETCH(QString, name);
  QFETCH(bool, draws);
  TForm1& f = *form_;
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  // With the parallel type shown, a spiral-drawing label switches back.
  QTest::mouseClick(f.RadioGroup2->Item(1), Qt::LeftButton);
  clock_->reads = 0;
  // The click lands at 2,2, inside even the smallest label, which is 8 by 16.
  QTest::mouseClick(f.findChild<QWidget*>(name), Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(600, 40));  // an empty part of the window
  if (draws) {
    // Two draws, the switch back to spiral and then the label's own draw, as the
    // spiral-after-parallel reference confirms.
    QCOMPARE(clock_->reads, 2);
    QCOMPARE(f.RadioGroup2->ItemIndex(), 0);
    QCOMPARE(f.Image1->Picture().Pixels(), ExpectedPicture(SettingsOf(f), kSpiral, kParallel));
  } else {
    QCOMPARE(clock_->reads, 0);
    QCOMPARE(f.RadioGroup2->ItemIndex(), 1);
  }
}

void WindowTests::selectorChanges() {
  TForm1& f = *form_;
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));

  // Choosing "平行型" draws one parallel pattern: the sync finds it shown.
  clock_->reads = 0;
  QTest::mouseClick(f.RadioGroup2->Item(1), Qt::LeftButton);
  QCOMPARE(clock_->reads, 1);
  QCOMPARE(f.Image1->Picture().Pixels(), ExpectedPicture(SettingsOf(f), kParallel, kParallel));

  // "lines" redraws the current type with lines; "dots" chosen again... once.
  clock_->reads = 0;
  QTest::mouseClick(f.RadioGroup1->Item(1), Qt::LeftButton);
  QCOMPARE(clock_->reads, 1);
  MemoryForm lines = SettingsOf(f);
  // The in-memory copy shows pair style index 1, the lines item.
  QCOMPARE(lines.Selected(Selector::PairStyle), 1);
  QCOMPARE(f.Image1->Picture().Pixels(), ExpectedPicture(lines, kParallel, kParallel));
  QTest::mouseClick(f.RadioGroup1->Item(0), Qt::LeftButton);
  QCOMPARE(clock_->reads, 2);
  QTest::mouseClick(f.RadioGroup1->Item(0), Qt::LeftButton);  // already selected
  // Clicking the already selected item changes nothing, so no draw runs.
  QCOMPARE(clock_->reads, 2);

  // "square" while hyperbolic is selected: a hyperbolic pattern in a square.
  QTest::mouseClick(f.RadioGroup2->Item(2), Qt::LeftButton);
  clock_->reads = 0;
  QTest::mouseClick(f.RadioGroup3->Item(0), Qt::LeftButton);
  // Only the field shape changed and the type stays hyperbolic, so one draw runs.
  QCOMPARE(clock_->reads, 1);
  QCOMPARE(f.RadioGroup3->ItemIndex(), 0);
  QCOMPARE(f.Image1->Picture().Pixels(), ExpectedPicture(SettingsOf(f), kHyperbolic, kHyperbolic));

  // A failing redraw keeps the new selection.
  f.Edit3->setText("x");
  QTest::mouseClick(f.RadioGroup3->Item(1), Qt::LeftButton);
  // The selection stays on the new item although its redraw failed.
  QCOMPARE(f.RadioGroup3->ItemIndex(), 1);
  QCOMPARE(boxes_->Texts(), QStringList{"'x' は数値ではありません."});
}

void WindowTests::keysThatDoNothing() {
  TForm1& f = *form_;
  f.show();
  // The window must be active for the key clicks to reach the focused edits.
  QVERIFY(QTest::qWaitForWindowActive(&f));
  clock_->reads = 0;
  for (ui::Edit* e : {f.Edit1, f.Edit5, f.Edit9, f.Edit10}) {
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Escape);
  }
  // Escape on the window neither closes it nor starts or stops a ramp.
  QTest::keyClick(&f, Qt::Key_Escape);
  QCOMPARE(clock_->reads, 0);
  QVERIFY(!f.Timer1->Enabled() && !f.Timer2->Enabled());
  QVERIFY(f.isVisible());

  // Enter or Space on a focused button clicks it.
  f.Button1->setFocus();
  QTest::keyClick(f.Button1, Qt::Key_Return);
  QTest::keyClick(f.Button1, Qt::Key_Space);
  // Return and Space each click Button1 once, so two draws in total.
  QCOMPARE(clock_->reads, 2);
}

void WindowTests::failingDrawsAreReportedAndTheWindowStaysUsable_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("picture_kept");  // a failure in the new dot field leaves the old picture
  // Rows marked true fail while the new dot field is made, before the surface changes; rows marked
  // false fail after the picture has already changed.
  QTest::newRow("block size 0") << "Edit1"
                                << "0"
                                << "ゼロによる除算." << true;
  QTest::newRow("dot size letters") << "Edit6"
                                    << "ab"
                                    << "'ab' は数値ではありません." << true;
  QTest::newRow("canvas empty") << "Edit7"
                                << ""
                                << "'' は数値ではありません." << true;
  QTest::newRow("ratio") << "Edit9"
                         << "1 0"
                         << "'1 0' は数値ではありません." << false;
  QTest::newRow("shift") << "Edit3"
                         << "$"
                         << "'$' は数値ではありません." << false;
}

void WindowTests::failingDrawsAreReportedAndTheWindowStaysUsable() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(QString, message);
  QFETCH(bool, picture_kept);
  TForm1& f = *form_;
  // The picture before the failing command, used to tell whether the command changed it.
  const auto before = f.Image1->Picture().Pixels();
  auto* edit = f.findChild<ui::Edit*>(field);
  // The old text is kept so the retry runs with valid input again.
  const QString old = edit->text();
  edit->setText(text);
  QTest::mouseClick(f.Button1, Qt::LeftButton);
  QCOMPARE(boxes_->Texts(), QStringList{message});
  QCOMPARE(f.Image1->Picture().Pixels() == before, picture_kept);
  QCOMPARE(Shown(f.Image1), SurfaceImage(f.Image1->Picture()));  // what the command left is on screen

  edit->setText(old);
  QTest::mouseClick(f.Button1, Qt::LeftButton);
  // The valid retry opens no new box: the count stays at the one from the failure.
  QCOMPARE(boxes_->boxes.size(), size_t{1});
  // After the retry the picture equals a normal spiral draw from the window's current settings.
  QCOMPARE(f.Image1->Picture().Pixels(), ExpectedPicture(SettingsOf(f), kSpiral, kSpiral));
}

void WindowTests::hiddenButtonMakesNewDotsOnly() {
  TForm1& f = *form_;
  const auto before = f.Image1->Picture().Pixels();
  // Dot (0,0) gets a marker value so a freshly made field can be recognised.
  f.Engine().Dots().DotX(0, 0) = -99;
  clock_->reads = 0;
  f.Button2->click();
  // One random read: the button makes new dots without drawing a pattern.
  QCOMPARE(clock_->reads, 1);
  QVERIFY(f.Engine().Dots().DotX(0, 0) != -99);
  // The picture is unchanged, so the button makes new dots only.
  QCOMPARE(f.Image1->Picture().Pixels(), before);
}

// ---------------------------------------------------------------- save

void WindowTests::saveWritesTheSurfaceUnderTheNameAsTyped() {
  TForm1& f = *form_;
  const QString name = QStringLiteral("c:\\vorlane1.bmp");  // a plain name in the current folder here
  QTest::mouseClick(f.Button3, Qt::LeftButton);
  QVERIFY(boxes_->boxes.empty());
  QFile file(name);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The header plus 600*600*4 = 1,440,000 pixel bytes.
  QCOMPARE(bytes.size(), 54 + 600 * 600 * 4);
  // The file begins with the two-byte BM signature.
  QCOMPARE(bytes.left(2), QByteArray("BM"));
  // The bottom row first, each pixel blue, green, red, 0.
  const DrawingSurface& s = f.Image1->Picture();
  // Nine sample pixels: the corners, the middle of each edge and the centre.
  for (int y : {0, 299, 599}) {
    for (int x : {0, 300, 599}) {
      const uint32_t p = s.Pixels()[static_cast<size_t>(y) * 600 + static_cast<size_t>(x)];
      // Row y lands at file row 599-y; for example y = 0, x = 300 sits at 54 + (599*600 + 300)*4 =
      // 1,438,854.
      const qsizetype at = 54 + ((599 - y) * 600 + x) * 4;
      QCOMPARE(static_cast<uint8_t>(bytes[at]), static_cast<uint8_t>(p & 0xFF));
      // Byte 2 holds the pixel's bits 16-23, and byte 3 must be zero.
      QCOMPARE(static_cast<uint8_t>(bytes[at + 2]), static_cast<uint8_t>((p >> 16) & 0xFF));
      QCOMPARE(static_cast<uint8_t>(bytes[at + 3]), uint8_t{0});
    }
  }
  file.close();
  // Saving leaves the typed name untouched.
  QCOMPARE(f.Edit5->text(), name);

  // Saving again writes the same picture; saving draws nothing.
  clock_->reads = 0;
  QTest::mouseClick(f.Button3, Qt::LeftButton);
  QFile again(name);
  QVERIFY(again.open(QIODevice::ReadOnly));
  // A second save writes byte-identical output and triggers no draw.
  QCOMPARE(again.readAll(), bytes);
  QCOMPARE(clock_->reads, 0);

  // No extension is added.
  f.Edit5->setText("picture");
  // The name is used exactly as typed, so the file is created without any extension.
  QTest::mouseClick(f.Button3, Qt::LeftButton);
  QVERIFY(QFile::exists("picture"));
  QVERIFY(!QFile::exists("picture.bmp"));
}

void WindowTests::saveFailuresAreReportedAndWriteNothing_data() {
  QTest::addColumn<QString>("name");
  // Three names that cannot be created: empty, inside a missing folder, and the current folder
  // itself.
  QTest::newRow("empty") << "";
  QTest::newRow("missing folder") << "no/such/folder/x.bmp";
  QTest::newRow("a folder") << ".";
}

void WindowTests::saveFailuresAreReportedAndWriteNothing() {
  QFETCH(QString, name);
  TForm1& f = *form_;
  const auto before = f.Image1->Picture().Pixels();
  f.Edit5->setText(name);
  QTest::mouseClick(f.Button3, Qt::LeftButton);
  // The message embeds the name as typed.
  QCOMPARE(boxes_->Texts(), QStringList{QStringLiteral("ファイル %1 を作成できません.").arg(name)});
  // The temporary folder must stay empty, so no partial file is left behind.
  QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
  QCOMPARE(f.Image1->Picture().Pixels(), before);
  QCOMPARE(f.Edit5->text(), name);
}

// ---------------------------------------------------------------- close

void WindowTests::closeButtonClosesTheWindow() {
  TForm1& f = *form_;
  int closed = 0;
  // OnClose counts how many times the window reports closing.
  f.OnClose = [&] { ++closed; };
  f.show();
  QVERIFY(QTest::qWaitForWindowActive(&f));
  // A running ramp does not hold the window open.
  QTest::mouseClick(f.Button6, Qt::LeftButton);
  QVERIFY(f.Timer2->Enabled());
  // Right after start the close button has the focus: Space presses it.
  f.BitBtn1->setFocus();
  // Space on the focused close button hides the window even while a ramp is running.
  QTest::keyClick(f.BitBtn1, Qt::Key_Space);
  QVERIFY(!f.isVisible());
  // Closing runs OnClose exactly once.
  QCOMPARE(closed, 1);
  QVERIFY(boxes_->boxes.empty());
}

// QTEST_MAIN creates the application object and runs every private slot, with init before and
// cleanup after each test.
QTEST_MAIN(WindowTests)
#include "ui_window_tests.moc"
