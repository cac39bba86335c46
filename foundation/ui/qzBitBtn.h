#pragma once
// The bitmap button: a push button with a kind (OK, Cancel, ...) that gives its
// glyph, and the modal result it sets on its form when clicked.

#include <QPushButton>

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TqzBitBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit TqzBitBtn(QWidget *parent = nullptr);
    explicit TqzBitBtn(const QString &caption, QWidget *parent = nullptr);

    TBitBtnKind kind() const { return fKind; }
    // Sets the kind's glyph; a kind other than custom also sets its default
    // caption, Default flag and modal result, as the platform does.
    void setKind(TBitBtnKind kind);
    int ModalResult() const { return fModalResult; }
    void setModalResult(int value) { fModalResult = value; }

private:
    void ConnectModalResult();

    TBitBtnKind fKind = bkCustom;
    int fModalResult = 0;
};
