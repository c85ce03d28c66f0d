/*
 * Splits a text into runs with fixed pixel positions, paints them, and wraps the result in a modal
 * dialog with an icon and an OK button. The view keeps both the text and its layout; size hint and
 * painting read the stored layout, so it has to be rebuilt whenever the font changes. The dialog
 * takes its size from those hints through its grid layout.
 */
#include "display/qt/message_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cassert>

namespace display::detail {

Q_LOGGING_CATEGORY(messageBoxLog, "vantrel.display.messagebox", QtWarningMsg)

TabbedText layoutTabbedText(const QString& text, const QFontMetrics& metrics) {
  const int tabStop = 8 * metrics.averageCharWidth();
  assert(tabStop > 0);
  QString normalised = text;
  // CR LF is replaced first; otherwise its CR would become a second line break.
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));

  // A break at the very end closes the last line rather than opening an empty one.
  if (normalised.endsWith(QChar('\n'))) {
    normalised.chop(1);
  }
  TabbedText result;
  // An empty text still splits into one empty piece, so the layout has at least one line and the
  // view keeps a line's height.
  const QStringList lines = normalised.split(QChar('\n'));
  for (const QString& line : lines) {
    int x = 0;
    const QStringList pieces = line.split(QChar('\t'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      if (i > 0) {
        // With stops every 48 pixels, text ending at 50 continues at 96; text ending exactly at 48
        // also moves on to 96, so a tab always advances.
        x = (x / tabStop + 1) * tabStop;
      }
      if (!pieces[i].isEmpty()) {
        result.runs.push_back({pieces[i], x, result.lineCount});
        x += metrics.horizontalAdvance(pieces[i]);
      }
    }
    // Taken from x rather than from the runs, so a trailing tab widens the line too.
    result.width = std::max(result.width, x);
    ++result.lineCount;
  }
  return result;
}

TabbedTextView::TabbedTextView(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), layout_(layoutTabbedText(text, fontMetrics())) {}

QSize TabbedTextView::sizeHint() const {
  return {layout_.width, layout_.lineCount * fontMetrics().lineSpacing()};
}

void TabbedTextView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // Run positions are pixels measured in the old font; updateGeometry then makes the enclosing
    // layout ask for the new size hint.
    layout_ = layoutTabbedText(text_, fontMetrics());
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

void TabbedTextView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics = fontMetrics();
  for (const TextRun& run : layout_.runs) {
    // drawText takes the baseline as its y, hence the ascent added to the top of the line.
    painter.drawText(run.x, run.line * metrics.lineSpacing() + metrics.ascent(), run.text);
  }
}

TabbedMessageBox::TabbedMessageBox(const QString& title, const QString& text, MessageKind kind,
                                   const QFont& font, QWidget* parent)
    : QDialog(parent), text_(new TabbedTextView(text, this)), kind_(kind) {
  // The view was built before this with the default font; the change propagates to it as a child,
  // and its changeEvent lays the text out again.
  setFont(font);
  setWindowTitle(title);
  // Only a close box in the title bar, as on a message box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  auto* icon = new QLabel(this);
  const QStyle::StandardPixmap picture =
      kind == MessageKind::Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
  const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(picture, nullptr, this).pixmap(side, side));
  icon->setAlignment(Qt::AlignTop);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setCenterButtons(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  // Holds the dialog at its size hint, so it follows the text and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setHorizontalSpacing(2 * layout->horizontalSpacing());
  layout->addWidget(icon, 0, 0);
  layout->addWidget(text_, 0, 1, Qt::AlignVCenter);
  layout->addWidget(buttons, 1, 0, 1, 2);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  // Some styles put a picture on standard buttons; an empty icon leaves just the label.
  ok->setIcon(QIcon());
  ok->setFocus();
}

}  // namespace display::detail
