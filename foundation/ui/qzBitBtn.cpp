/*
 * Gives the bitmap button its kind-driven look and its modal-result behaviour. Both constructors
 * wire the click so that it hands fModalResult to the enclosing TqzForm. setKind fills in the
 * glyph from the current style, a caption (mostly from resource strings), the Default flag and the
 * result that the click will hand over.
 */
#include "foundation/ui/qzBitBtn.h"

#include "foundation/ui/qzForm.h"

#include "platform/gui/guiDialogs.h"
#include "platform/rtl/rtlResStrings.h"

#include <QStyle>

TqzBitBtn::TqzBitBtn(QWidget *parent) : QPushButton(parent)
{
    ConnectModalResult();
}

TqzBitBtn::TqzBitBtn(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    ConnectModalResult();
}

void TqzBitBtn::ConnectModalResult()
{
    // A click hands the button's modal result to its form before the click's
    // own handlers run; a result other than 0 ends the form's modal display.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // window() is the top-level widget; when that is not a TqzForm, the click sets no result
        // at all.
        if (auto *form = qobject_cast<TqzForm *>(window()))
            form->setModalResult(fModalResult);
    });
}

void TqzBitBtn::setKind(TBitBtnKind kind)
{
    fKind = kind;
    QStyle::StandardPixmap glyph = QStyle::SP_CustomBase;
    QString caption;
    int result = 0;
    switch (kind) {
    // Custom clears only the icon and returns early, so the caption, Default flag and modal result
    // keep whatever they held before.
    case bkCustom: setIcon(QIcon()); return;
    case bkOK: glyph = QStyle::SP_DialogOkButton; caption = QStringLiteral("OK"); result = mrOk; break;
    case bkCancel: glyph = QStyle::SP_DialogCancelButton; caption = ResString(rsBtnCancel); result = mrCancel; break;
    // Help and Close keep a result of 0, so clicking them does not end the form's modal display.
    case bkHelp: glyph = QStyle::SP_DialogHelpButton; caption = ResString(rsBtnHelp); break;
    case bkYes: glyph = QStyle::SP_DialogYesButton; caption = ResString(rsBtnYes); result = mrYes; break;
    case bkNo: glyph = QStyle::SP_DialogNoButton; caption = ResString(rsBtnNo); result = mrNo; break;
    case bkClose: glyph = QStyle::SP_DialogCloseButton; caption = ResString(rsBtnClose); break;
    case bkAbort: glyph = QStyle::SP_DialogAbortButton; caption = ResString(rsBtnAbort); result = mrAbort; break;
    case bkRetry: glyph = QStyle::SP_DialogRetryButton; caption = ResString(rsBtnRetry); result = mrRetry; break;
    case bkIgnore: glyph = QStyle::SP_DialogIgnoreButton; caption = ResString(rsBtnIgnore); result = mrIgnore; break;
    case bkAll: glyph = QStyle::SP_DialogYesToAllButton; caption = ResString(rsBtnAll); result = mrAll; break;
    }
    setIcon(style()->standardIcon(glyph));
    setText(caption);
    setDefault(kind == bkOK || kind == bkYes);
    fModalResult = result;
}
