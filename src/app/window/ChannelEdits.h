#pragma once

#include <QLineEdit>
#include <QString>

namespace tracelet {

// A line edit that reports when the user leaves it (focus moving to another control), not when
// the window merely loses activation, a popup opens or the menu bar is reached by keyboard.
class ExitLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit ExitLineEdit(const QString& text = {}, QWidget* parent = nullptr);

  signals:
    void Exited();

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A channel's target address: at most 8 characters, letters turned to upper case as they are
// typed. Any character can be typed; the text is checked when the edit is left.
class AddressEdit : public ExitLineEdit {
    Q_OBJECT
  public:
    static constexpr int kMaxLength = 8;

    explicit AddressEdit(QWidget* parent = nullptr);
};

// A channel's title: at most 10 typed characters, Latin-1 only (the files store 8-bit text).
// The limit binds typing alone: a longer title set by the program (from a file) stays whole
// and may be shortened, but not lengthened, by the user.
class TitleEdit : public QLineEdit {
    Q_OBJECT
  public:
    static constexpr int kMaxTypedLength = 10;

    explicit TitleEdit(QWidget* parent = nullptr);

    // Sets the text as the program's own (any length), the base that typing is checked against.
    void SetTitle(const QString& title);

  private:
    void KeepWithinLimits(const QString& edited);

    QString accepted_;
};

}  // namespace tracelet
