#include "foundation/ui/qzBitBtn.h"

#include "platform/gui/guiDialogs.h"
#include "platform/rtl/rtlResStrings.h"

#include <QStyle>

TqzBitBtn::TqzBitBtn(QWidget *parent) : QPushButton(parent) {}

TqzBitBtn::TqzBitBtn(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {}

void TqzBitBtn::setKind(TBitBtnKind kind)
{
    fKind = kind;
    QStyle::StandardPixmap glyph = QStyle::SP_CustomBase;
    QString caption;
    int result = 0;
    switch (kind) {
    case bkCustom: setIcon(QIcon()); return;
    case bkOK: glyph = QStyle::SP_DialogOkButton; caption = QStringLiteral("OK"); result = mrOk; break;
    case bkCancel: glyph = QStyle::SP_DialogCancelButton; caption = ResString(rsBtnCancel); result = mrCancel; break;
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
