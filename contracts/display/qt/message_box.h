// The modal message box of the Qt display: an icon, the text laid out with tab stops as a classic
// message box does (QMessageBox drops tabs), and one OK button.
#pragma once

#include <QDialog>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QString>
#include <QWidget>
#include <vector>

#include "display/display.h"

namespace display::detail {

// "vantrel.display.messagebox": every message box the display shows, its kind, title and text, logged
// at info level as it opens. Off unless turned on (QT_LOGGING_RULES="vantrel.display.messagebox=true"),
// for a script that drives a program from outside and must know which box it saw.
Q_DECLARE_LOGGING_CATEGORY(messageBoxLog)

// One piece of a line between tabs, placed at `x` (pixels) on line `line` (0-based).
struct TextRun {
  QString text;
  int x = 0;
  int line = 0;
};

struct TabbedText {
  std::vector<TextRun> runs;
  int lineCount = 0;
  int width = 0;  // of the widest line, tabs included
};

// Tab stops every 8 average character widths; a tab moves to the first stop after the text before it.
// CR LF, LF and a lone CR each end a line; one at the very end opens no empty line.
TabbedText layoutTabbedText(const QString& text, const QFontMetrics& metrics);

// Paints its text with the layout above.
class TabbedTextView final : public QWidget {
 public:
  explicit TabbedTextView(const QString& text, QWidget* parent = nullptr);

  const QString& text() const noexcept { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  TabbedText layout_;
};

// Shown in `font`, as a classic message box uses the system's message font rather than its window's.
class TabbedMessageBox final : public QDialog {
 public:
  TabbedMessageBox(const QString& title, const QString& text, MessageKind kind, const QFont& font,
                   QWidget* parent);

  const QString& text() const noexcept { return text_->text(); }
  MessageKind kind() const noexcept { return kind_; }

 private:
  TabbedTextView* text_;
  MessageKind kind_;
};

}  // namespace display::detail
