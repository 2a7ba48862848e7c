#include "form1.h"

#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "draw_record.h"
#include "int32_math.h"
#include "int_conversion.h"

TForm1* Form1 = nullptr;

using namespace vorlane;
using vorlane::ui::Button;
using vorlane::ui::Edit;
using vorlane::ui::Label;
using vorlane::ui::RadioGroup;

namespace {

// The window's outer size, frame and title bar included, where the window
// system adds a frame; without one the client area alone is this size less a
// sizable frame's borders (4 pixels a side) and its 19-pixel title bar.
constexpr int kOuterWidth = 1004;
constexpr int kOuterHeight = 723;
constexpr int kClientWidth = kOuterWidth - 2 * 4;
constexpr int kClientHeight = kOuterHeight - 2 * 4 - 19;

const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");

QFont GothicFont(int pixels, bool bold) {
  // Asked for by name; where it is missing, the proportional IPA gothic
  // stands in for it.
  static const bool substituted = [] {
    if (!QFontDatabase::hasFamily(kGothic)) QFont::insertSubstitution(kGothic, QStringLiteral("IPAPGothic"));
    return true;
  }();
  (void)substituted;
  QFont font(kGothic);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

void UseNumberFont(Edit* edit, QColor colour) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(16);
  font.setBold(true);
  edit->setFont(font);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Text, colour);
  edit->setPalette(palette);
}

}  // namespace

TForm1::TForm1(Clock* clock, std::ostream* draw_record)
    : random_(clock != nullptr ? *clock : system_clock_),
      draw_record_(draw_record != nullptr ? *draw_record : std::cout) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Draw Vorlane (made by Telquor, October 2001)"));
  setFont(GothicFont(16, false));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  move(8, 10);
  resize(kClientWidth, kClientHeight);
  BuildControls();
  engine_ = std::make_unique<PatternEngine>(*this, Image1->Picture(), random_);
  // The creation event.
  Dispatch([this] { Button1Click(this); });
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildControls() {
  // Draw commands.
  Button1 = new Button(this, "Button1", QStringLiteral("渦巻きを描く"), {16, 12, 145, 57});
  Button1->setFont(GothicFont(21, true));
  Button7 = new Button(this, "Button7", QStringLiteral("平行パターンを描く"), {16, 76, 145, 57});
  Button7->setFont(GothicFont(16, true));
  Button8 = new Button(this, "Button8", QStringLiteral("双曲線型を描く"), {16, 140, 145, 61});
  Button8->setFont(GothicFont(16, true));

  // Selectors.
  RadioGroup2 = new RadioGroup(this, "RadioGroup2", QStringLiteral("stimulus type"),
                               {QStringLiteral("渦巻き型"), QStringLiteral("平行型"), QStringLiteral("双曲線型")}, 0,
                               {32, 216, 125, 105});
  RadioGroup1 = new RadioGroup(this, "RadioGroup1", QStringLiteral("type"),
                               {QStringLiteral("dots"), QStringLiteral("lines")}, 0, {672, 12, 101, 61});
  RadioGroup3 = new RadioGroup(this, "RadioGroup3", QStringLiteral("field"),
                               {QStringLiteral("square"), QStringLiteral("circlular")}, 1, {840, 404, 105, 69});

  // Numeric fields of the pattern.
  Label5 = new Label(this, "Label5", QStringLiteral("phi"), {272, 16, 19, 16});
  Edit4 = new Edit(this, "Edit4", QStringLiteral("60"), {296, 12, 53, 27});
  UseNumberFont(Edit4, QColor(128, 0, 128));
  Label6 = new Label(this, "Label6", QStringLiteral("deg (0 deg = radial, 90 deg = circular)"), {356, 16, 248, 16});
  Label16 = new Label(this, "Label16", QStringLiteral("signal-noise  ratio"), {172, 48, 119, 16});
  Edit9 = new Edit(this, "Edit9", QStringLiteral("100"), {296, 44, 53, 27});
  UseNumberFont(Edit9, QColor(0, 128, 128));
  Label17 = new Label(this, "Label17", QStringLiteral("%"), {356, 48, 8, 16});

  Label11 = new Label(this, "Label11", QStringLiteral("canvas width"), {812, 8, 87, 16});
  Edit7 = new Edit(this, "Edit7", QStringLiteral("600"), {904, 4, 53, 24});
  Label13 = new Label(this, "Label13", QStringLiteral("pixel"), {964, 8, 29, 16});
  Label12 = new Label(this, "Label12", QStringLiteral("canvas height"), {808, 28, 92, 16});
  Edit8 = new Edit(this, "Edit8", QStringLiteral("600"), {904, 28, 53, 24});
  Label14 = new Label(this, "Label14", QStringLiteral("pixel"), {964, 28, 29, 16});
  Label1 = new Label(this, "Label1", QStringLiteral("block size x"), {824, 60, 76, 16});
  Edit1 = new Edit(this, "Edit1", QStringLiteral("10"), {904, 56, 53, 24});
  Label8 = new Label(this, "Label8", QStringLiteral("pixel"), {964, 56, 29, 16});
  Label2 = new Label(this, "Label2", QStringLiteral("block size y"), {824, 84, 77, 16});
  Edit2 = new Edit(this, "Edit2", QStringLiteral("10"), {904, 80, 53, 24});
  Label7 = new Label(this, "Label7", QStringLiteral("pixel"), {964, 84, 29, 16});
  Label10 = new Label(this, "Label10", QStringLiteral("dot size"), {848, 112, 52, 16});
  Edit6 = new Edit(this, "Edit6", QStringLiteral("2"), {904, 108, 53, 24});
  Label15 = new Label(this, "Label15", QStringLiteral("pixel"), {964, 112, 29, 16});
  Label3 = new Label(this, "Label3", QStringLiteral("shift distance"), {812, 180, 90, 16});
  Edit3 = new Edit(this, "Edit3", QStringLiteral("10"), {904, 176, 53, 24});
  Label4 = new Label(this, "Label4", QStringLiteral("pixel"), {964, 180, 29, 16});

  // Ramp controls.
  Button5 = new Button(this, "Button5", QStringLiteral("停止"), {56, 352, 93, 45});
  Button4 = new Button(this, "Button4", QStringLiteral("ＳＮ比自動上昇"), {40, 416, 121, 37});
  Button6 = new Button(this, "Button6", QStringLiteral("ＳＮ比自動下降"), {40, 460, 121, 37});
  Label21 = new Label(this, "Label21", QStringLiteral("step"), {39, 516, 29, 16});
  Edit11 = new Edit(this, "Edit11", QStringLiteral("5"), {76, 512, 45, 24});
  Label22 = new Label(this, "Label22", QStringLiteral("%"), {127, 516, 8, 16});
  Label19 = new Label(this, "Label19", QStringLiteral("刺激呈示間隔"), {55, 556, 96, 16});
  Edit10 = new Edit(this, "Edit10", QStringLiteral("2000"), {56, 576, 97, 24});
  Label18 = new Label(this, "Label18", QStringLiteral("ms"), {155, 580, 19, 16});
  Timer1 = new ui::Timer(this, "Timer1", 2000, false);
  Timer2 = new ui::Timer(this, "Timer2", 2000, false);

  // Save controls.
  Button3 = new Button(this, "Button3", QStringLiteral("save image"), {844, 612, 101, 25});
  Label9 = new Label(this, "Label9", QStringLiteral("file name"), {856, 640, 60, 16});
  Edit5 = new Edit(this, "Edit5", QStringLiteral("c:\\vorlane1.bmp"), {808, 656, 181, 24});

  // Others.
  BitBtn1 = new ui::CloseButton(this, "BitBtn1", QStringLiteral("閉じる(&C)"), {44, 628, 109, 53});
  Image1 = new ui::Image(this, "Image1", {196, 88, 600, 600});
  Button2 = new Button(this, "Button2", QStringLiteral("draw new random dots"), {812, 228, 181, 41});
  Button2->setVisible(false);
  // The picture is painted on the window itself, beneath every control: a
  // canvas wider or taller than its room never hides a field, a button, a
  // selector or a label, and "save image" stays within reach.
  Image1->lower();

  // Events.
  Button1->OnClick = [this] { Button1Click(Button1); };
  Button7->OnClick = [this] { Button7Click(Button7); };
  Button8->OnClick = [this] { Button8Click(Button8); };
  for (Label* label : {Label18, Label19, Label21, Label22}) {
    label->OnClick = [this, label] { Button1Click(label); };
  }
  RadioGroup1->OnClick = [this] { RadioGroup1Click(RadioGroup1); };
  RadioGroup2->OnClick = [this] { RadioGroup2Click(RadioGroup2); };
  RadioGroup3->OnClick = [this] { RadioGroup3Click(RadioGroup3); };
  Button3->OnClick = [this] { Button3Click(Button3); };
  Button2->OnClick = [this] { Button2Click(Button2); };
  Button4->OnClick = [this] { Button4Click(Button4); };
  Button6->OnClick = [this] { Button6Click(Button6); };
  Button5->OnClick = [this] { Button5Click(Button5); };
  Timer1->OnTimer = [this] { Timer1Timer(Timer1); };
  Timer2->OnTimer = [this] { Timer2Timer(Timer2); };

  // The keyboard order; it does not follow the places on the screen.
  SetTabOrder({BitBtn1, Button1, Button2, Edit1,   Edit2,       Edit3,   Edit4,      Edit5,
               Button3, Edit6,   Edit7,   Edit8,   RadioGroup1, Edit9,   Button4,    Button5,
               Edit10,  Button6, Edit11,  Button7, RadioGroup2, Button8, RadioGroup3});
}

// ---------------------------------------------------------------- settings

// The engine asks by meaning, for a selector at every pair: one switch, no
// lookup by name.
Edit* TForm1::EditOf(Field field) const {
  switch (field) {
    case Field::CanvasWidth: return Edit7;
    case Field::CanvasHeight: return Edit8;
    case Field::BlockSizeX: return Edit1;
    case Field::BlockSizeY: return Edit2;
    case Field::DotSize: return Edit6;
    case Field::ShiftDistance: return Edit3;
    case Field::Phi: return Edit4;
    case Field::SNRatio: return Edit9;
  }
  throw std::invalid_argument("no such field");
}

RadioGroup* TForm1::GroupOf(Selector selector) const {
  switch (selector) {
    case Selector::PairStyle: return RadioGroup1;
    case Selector::StimulusType: return RadioGroup2;
    case Selector::FieldShape: return RadioGroup3;
  }
  throw std::invalid_argument("no such selector");
}

std::string TForm1::FieldText(Field field) const { return EditOf(field)->Text(); }

int32_t TForm1::SelectorIndex(Selector selector) const { return GroupOf(selector)->ItemIndex(); }

void TForm1::SetStimulusType(int32_t type) { RadioGroup2->SetItemIndex(type); }

// ---------------------------------------------------------------- draw commands

void TForm1::DrawCommand(int32_t type) {
  switch (type) {
    case kSpiral: Button1Click(this); break;
    case kParallel: Button7Click(this); break;
    case kHyperbolic: Button8Click(this); break;
    default: break;
  }
}

void TForm1::Button1Click(QObject*) { DrawAndRecord(kSpiral); }
void TForm1::Button7Click(QObject*) { DrawAndRecord(kParallel); }
void TForm1::Button8Click(QObject*) { DrawAndRecord(kHyperbolic); }

void TForm1::DrawAndRecord(StimulusType type) {
  // A draw that starts within another is the nested draw of a change of the
  // stimulus type: the outer draw goes on from it, and its line covers both.
  if (drawing_) {
    engine_->Draw(type);
    return;
  }
  const int32_t shown_before = RadioGroup2->ItemIndex();
  {
    const QScopedValueRollback<bool> drawing(drawing_, true);
    engine_->Draw(type);  // a failure passes up to Dispatch, and no line is written
  }
  // The picture now shown is seeded by the last new dot field, the nested
  // draw's where there was one. The line is a by-product: nothing in making or
  // writing it may turn the finished draw into a failure.
  try {
    ui::WriteRecordLine(draw_record_, ui::RenderCommandLine(*this, type, shown_before, engine_->LastSeed()));
  } catch (const std::exception&) {
  }
}
void TForm1::Button2Click(QObject*) { engine_->NewDotField(); }

// None of the selector handlers looks at its own group: a new pair style or
// field shape shows because the draw reads them.
void TForm1::RadioGroup1Click(QObject*) { DrawCommand(RadioGroup2->ItemIndex()); }
void TForm1::RadioGroup2Click(QObject*) { DrawCommand(RadioGroup2->ItemIndex()); }
void TForm1::RadioGroup3Click(QObject*) { DrawCommand(RadioGroup2->ItemIndex()); }

void TForm1::Button3Click(QObject*) { Image1->Picture().SaveToFile(Edit5->Text()); }

// ---------------------------------------------------------------- the ramp

// The two ramps mirror each other: Button4 and Timer1 go up, Button6 and
// Timer2 go down, Button5 stops both. Each handler shows its own reads and
// its bound; the helpers below hold only the steps the two share.

void TForm1::StartRamp(ui::Timer* timer) {
  const int32_t interval = StrToInt(Edit10->Text());
  timer->SetInterval(interval);
  timer->SetEnabled(true);
  SetActiveControl(Button5);
}

void TForm1::EndRamp(ui::Timer* timer) {
  timer->SetEnabled(false);
  SetActiveControl(Button1);
}

void TForm1::RampTo(int32_t sn) {
  // The draw reads the new ratio from the field.
  Edit9->SetText(std::to_string(sn));
  DrawCommand(RadioGroup2->ItemIndex());
}

void TForm1::Button4Click(QObject*) { StartRamp(Timer1); }
void TForm1::Button6Click(QObject*) { StartRamp(Timer2); }

void TForm1::Button5Click(QObject*) {
  Timer1->SetEnabled(false);
  Timer2->SetEnabled(false);
  SetActiveControl(Button1);
}

void TForm1::Timer1Timer(QObject*) {
  const int32_t sn = StrToInt(Edit9->Text());
  const int32_t step = StrToInt(Edit11->Text());
  if (sn > WrapSub(100, step)) {
    EndRamp(Timer1);
    return;
  }
  RampTo(WrapAdd(sn, step));
}

void TForm1::Timer2Timer(QObject*) {
  const int32_t sn = StrToInt(Edit9->Text());
  const int32_t step = StrToInt(Edit11->Text());
  if (sn < step) {
    EndRamp(Timer2);
    return;
  }
  RampTo(WrapSub(sn, step));
}

// ---------------------------------------------------------------- the picture

void TForm1::CommandEnded() { Image1->Changed(); }

void TForm1::PaintNow() {
  if (Image1->isVisible()) Image1->repaint();
}

// ---------------------------------------------------------------- the frame

void TForm1::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  if (outer_size_matched_) return;
  outer_size_matched_ = true;
  // The window system tells the frame some time after the window is shown, if
  // it puts one around it at all: look for it a few times.
  auto* look = new QTimer(this);
  look->setInterval(50);
  connect(look, &QTimer::timeout, this, [this, look, tries = 0]() mutable {
    if (MatchOuterSize() || ++tries >= 40) look->deleteLater();
  });
  look->start();
}

bool TForm1::MatchOuterSize() {
  const QSize frame = frameGeometry().size() - size();
  if (frame.width() <= 0 && frame.height() <= 0) return false;  // no frame (yet): the client size stands
  resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
  return true;
}
