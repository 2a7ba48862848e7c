#include "controls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>
#include <exception>
#include <new>
#include <optional>

#include "error_box.h"
#include "failure.h"

namespace vorlane::ui {

// ---------------------------------------------------------------- Form

Form::Form() : QWidget(nullptr) {}

void Form::Dispatch(const std::function<void()>& handler) {
  std::optional<std::string> failure;
  try {
    handler();
  } catch (const Failure& f) {
    failure = f.message();  // whole, even past a NUL typed into a field
  } catch (const std::bad_alloc&) {
    failure = msg::kOutOfResources;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // What the command did before it stopped stays done, and is on screen behind
  // the error box.
  CommandEnded();
  if (failure) ShowErrorBox(*failure, window());
}

void Form::DispatchTick(const std::function<void()>& handler) {
  Dispatch(handler);
  PaintNow();
}

void Form::SetActiveControl(QWidget* control) { control->setFocus(Qt::OtherFocusReason); }

void Form::SetTabOrder(const std::vector<QWidget*>& order) {
  tab_order_.clear();
  for (QWidget* w : order) {
    if (auto* radio = dynamic_cast<RadioGroup*>(w)) {
      for (int i = 0; i < radio->Count(); ++i) tab_order_.push_back(radio->Item(i));
    } else {
      tab_order_.push_back(w);
    }
  }
  for (size_t i = 1; i < tab_order_.size(); ++i) QWidget::setTabOrder(tab_order_[i - 1], tab_order_[i]);
}

void Form::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_before_) return;
  shown_before_ = true;
  if (focusWidget() != nullptr) return;
  for (QWidget* w : tab_order_) {
    if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      break;
    }
  }
}

void Form::closeEvent(QCloseEvent* event) {
  event->accept();
  if (OnClose) OnClose();
}

// ---------------------------------------------------------------- Label

Label::Label(Form* owner, const char* name, const QString& caption, QRect place)
    : QLabel(caption, owner), owner_(owner) {
  setObjectName(QString::fromLatin1(name));
  setGeometry(place);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  // Opaque in the window's colour: above the picture a caption reads as it
  // does beside it.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  FitCaption();
}

void Label::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange && !fitting_) FitCaption();
}

// The layout's sizes fit the layout's font. Where the stand-in font is wider,
// the caption is condensed to its box rather than spill under the field beside
// it or be cut off: every label keeps its place and stays readable.
void Label::FitCaption() {
  fitting_ = true;
  QFont f = font();
  f.setStretch(QFont::Unstretched);
  const int needed = QFontMetrics(f).horizontalAdvance(text());
  if (needed > width() && needed > 0) f.setStretch(std::max(60, 100 * width() / needed));
  setFont(f);
  fitting_ = false;
}

void Label::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && OnClick) {
    owner_->Dispatch(OnClick);
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- Edit

Edit::Edit(Form* owner, const char* name, const QString& text, QRect place) : QLineEdit(text, owner) {
  setObjectName(QString::fromLatin1(name));
  setGeometry(place);
  setCursorPosition(0);
}

std::string Edit::Text() const { return text().toStdString(); }

void Edit::SetText(std::string_view text) {
  setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// ---------------------------------------------------------------- Button

Button::Button(Form* owner, const char* name, const QString& caption, QRect place) : QPushButton(caption, owner) {
  setObjectName(QString::fromLatin1(name));
  setGeometry(place);
  setAutoDefault(false);
  setDefault(false);
  connect(this, &QPushButton::clicked, this, [this, owner] {
    if (OnClick) owner->Dispatch(OnClick);
  });
}

void Button::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

CloseButton::CloseButton(Form* owner, const char* name, const QString& caption, QRect place)
    : Button(owner, name, caption, place) {
  setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  connect(this, &QPushButton::clicked, owner, [this] { window()->close(); });
}

// ---------------------------------------------------------------- RadioGroup

namespace {

// An item answers a click anywhere on its line, not only on its mark and text.
class RadioItem : public QRadioButton {
 public:
  RadioItem(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

RadioGroup::RadioGroup(Form* owner, const char* name, const QString& title, const QStringList& items, int item_index,
                       QRect place)
    : QGroupBox(title, owner), owner_(owner), group_(new QButtonGroup(this)) {
  setObjectName(QString::fromLatin1(name));
  // Opaque in the window's colour, like every windowed control above the picture.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new RadioItem(items[i], this);
    b->setObjectName(QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i));
    group_->addButton(b, i);
    b->installEventFilter(this);
    buttons_.push_back(b);
  }
  // The selection the layout starts with runs no handler.
  item_index_ = std::clamp(item_index, -1, Count() - 1);
  Check(item_index_);
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // Reached for a change by the user (mouse or arrow keys). A change made by
    // SetItemIndex has already recorded the new index and finds it equal.
    if (!checked || id == item_index_) return;
    item_index_ = id;
    if (OnClick) owner_->Dispatch(OnClick);
  });
  setGeometry(place);
  PlaceItems();
}

void RadioGroup::SetItemIndex(int index) {
  index = std::clamp(index, -1, Count() - 1);
  if (index == item_index_) return;
  item_index_ = index;
  Check(index);
  if (OnClick) OnClick();
}

void RadioGroup::Check(int index) {
  if (index >= 0) {
    buttons_[static_cast<size_t>(index)]->setChecked(true);
    return;
  }
  group_->setExclusive(false);
  for (auto* b : buttons_) b->setChecked(false);
  group_->setExclusive(true);
}

bool RadioGroup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && item_index_ >= 0) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    QRadioButton* selected = buttons_[static_cast<size_t>(item_index_)];
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && watched != selected) {
      selected->setFocus(reason);
      return true;
    }
  }
  return QGroupBox::eventFilter(watched, event);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  PlaceItems();
}

void RadioGroup::PlaceItems() {
  // The items share the room below the title evenly, one per line.
  if (buttons_.empty()) return;
  const QRect room = contentsRect();
  const int line = room.height() / Count();
  for (int i = 0; i < Count(); ++i) {
    auto* b = buttons_[static_cast<size_t>(i)];
    const int h = std::min(b->sizeHint().height(), std::max(line, 1));
    b->setGeometry(room.left() + 4, room.top() + i * line + (line - h) / 2, std::max(room.width() - 6, 0), h);
  }
}

// ---------------------------------------------------------------- Image

Image::Image(Form* owner, const char* name, QRect place) : QWidget(owner), surface_(place.width(), place.height()) {
  setObjectName(QString::fromLatin1(name));
  setGeometry(place);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Image::Changed() {
  const QSize size(surface_.Width(), surface_.Height());
  if (this->size() != size) resize(size);
  update();
}

void Image::paintEvent(QPaintEvent*) {
  if (surface_.Width() <= 0 || surface_.Height() <= 0) return;
  // The surface's pixels are 0xFFRRGGBB, top row first: shown as they are,
  // without a copy.
  const QImage picture(reinterpret_cast<const uchar*>(surface_.Pixels().data()), surface_.Width(), surface_.Height(),
                       qsizetype{surface_.Width()} * 4, QImage::Format_RGB32);
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture);
}

// ---------------------------------------------------------------- Timer

Timer::Timer(Form* owner, const char* name, int32_t interval, bool enabled)
    : QObject(owner), owner_(owner), timer_(this), interval_(interval), enabled_(enabled) {
  setObjectName(QString::fromLatin1(name));
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // The pause after an error box is over: back to the regular interval,
    // counted from this tick.
    if (timer_.interval() != interval_) timer_.setInterval(interval_);
    Tick();
  });
  Restart();
}

void Timer::SetInterval(int32_t interval) {
  if (interval == interval_) return;
  interval_ = interval;
  Restart();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void Timer::Restart() {
  timer_.stop();
  // A plain zero-interval QTimer would fire at every pass of the event loop;
  // here 0 (and anything below) means no ticks at all.
  if (!enabled_ || interval_ <= 0) return;
  timer_.start(interval_);
  if (timer_.timerId() <= 0) {
    timer_.stop();
    throw Failure(msg::kNoTimer);
  }
}

void Timer::Tick() {
  if (ErrorBoxes().IsOpen()) {
    // The tick waits until the box is closed; ticks that fall due meanwhile
    // join it. So a ramp whose every step fails shows one box at a time.
    if (!waiting_for_box_) {
      waiting_for_box_ = true;
      ErrorBoxes().RunAfterClose(this, [this] {
        waiting_for_box_ = false;
        CountFromNow();
      });
    }
    return;
  }
  const unsigned boxes = ErrorBoxes().ShownCount();
  owner_->DispatchTick([this] {
    if (OnTimer) OnTimer();
  });
  if (ErrorBoxes().ShownCount() != boxes) CountFromNow();  // this tick opened a box
}

int32_t Timer::pause_after_error_box_ = 1000;

void Timer::CountFromNow() {
  // After an error box the next tick, which stands for every tick that fell
  // due while the box was open, comes one interval after the box was closed,
  // and never sooner than a pause a person can act in: the user has that long
  // to stop a ramp that fails at every step, or to mend the field it fails
  // on, before the next box.
  if (Counting()) timer_.start(std::max(interval_, pause_after_error_box_));
}

}  // namespace vorlane::ui
