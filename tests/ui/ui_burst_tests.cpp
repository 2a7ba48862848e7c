// The window under a burst of use: many clicks on the draw buttons and the
// selectors and a save while both ramps run at an interval of 1 ms. Nothing
// may be lost or stuck: no failure, every save complete, the ramps stop on
// request, and the window still draws exactly what its settings say.
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>
#include <random>

#include "form1.h"
#include "support.h"
#include "temp_dir.h"

using namespace vorlane;
using vorlane::testing::BoxRecorder;
using vorlane::testing::CountingClock;

class BurstTests : public QObject {
  Q_OBJECT

 private slots:
  void burstOfClicksWhileBothRampsRun();
};

void BurstTests::burstOfClicksWhileBothRampsRun() {
  BoxRecorder boxes;
  CountingClock clock;
  TForm1 form(&clock);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  testing::TempDir dir;
  form.Edit5->setText(QString::fromStdString(dir / "burst.bmp"));

  form.Edit9->setText("50");
  form.Edit11->setText("1");
  form.Edit10->setText("1");
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  QTest::mouseClick(form.Button6, Qt::LeftButton);
  QVERIFY(form.Timer1->Enabled() && form.Timer2->Enabled());

  std::mt19937 rng(11);
  QWidget* targets[] = {form.Button1,
                        form.Button7,
                        form.Button8,
                        form.RadioGroup1->Item(0),
                        form.RadioGroup1->Item(1),
                        form.RadioGroup2->Item(0),
                        form.RadioGroup2->Item(1),
                        form.RadioGroup2->Item(2),
                        form.RadioGroup3->Item(0),
                        form.RadioGroup3->Item(1),
                        form.Label18,
                        form.Label21,
                        form.Button3};
  QSignalSpy steps(form.Edit9, &QLineEdit::textChanged);
  for (int n = 0; n < 300; ++n) {
    QTest::mouseClick(targets[rng() % std::size(targets)], Qt::LeftButton);
    QTest::qWait(1);  // ticks fall due between the clicks
  }
  QTest::mouseClick(form.Button3, Qt::LeftButton);  // one more save, after all the rest
  QVERIFY(steps.count() > 50);                      // the ramps stepped between the clicks

  QTest::mouseClick(form.Button5, Qt::LeftButton);
  QVERIFY(!form.Timer1->Enabled() && !form.Timer2->Enabled());
  QVERIFY(boxes.boxes.empty());
  // The two ramps stepped the one field up and down by 1 at the same pace.
  const int ratio = std::stoi(form.Edit9->Text());
  QVERIFY(ratio > 0 && ratio < 100);

  // The save is complete: a whole BMP of the picture at that moment, and no
  // temporary file beside it.
  QCOMPARE(dir.Names(), std::vector<std::string>{"burst.bmp"});
  QCOMPARE(std::filesystem::file_size(dir / "burst.bmp"), uintmax_t{54 + 600 * 600 * 4});

  // Still usable: a draw shows exactly the picture the settings make.
  MemoryForm settings;
  settings.Set(Field::SNRatio, form.Edit9->Text());
  settings.Set(Selector::PairStyle, form.RadioGroup1->ItemIndex());
  settings.Set(Selector::FieldShape, form.RadioGroup3->ItemIndex());
  const int32_t shown = form.RadioGroup2->ItemIndex();
  QTest::mouseClick(form.Button8, Qt::LeftButton);
  QCOMPARE(form.RadioGroup2->ItemIndex(), int(kHyperbolic));
  QVERIFY(form.Engine().Surface().Pixels() == testing::ExpectedPicture(settings, kHyperbolic, shown));
}

QTEST_MAIN(BurstTests)
#include "ui_burst_tests.moc"
