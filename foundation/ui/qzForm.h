#pragma once
// The base form of every window: construction defaults and the second creation
// phase (DoCreate), fonts and button corrections, focused-edit colours, safe
// focusing, the keyboard convention (Enter as Tab, arrows, F9, Esc, the
// apostrophe, per-control key-down stacks), the access level of F9, the
// focus-change order, text replacement and translation, activity reports,
// menu replay, and the scale constants and positioning of the screen scaling.
//
// A form is a top-level QWidget (not a QDialog, whose own Esc and Enter
// handling would override the rules); its modal display is its own loop.
// Create forms with TqzForm::create<F>(...), which runs DoCreate after the
// whole constructor chain.

#include "foundation/ui/qzBitBtn.h"
#include "platform/gui/guiKeys.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <bitset>
#include <functional>
#include <memory>
#include <utility>

class QMenu;
class QMenuBar;
class QAction;
class QScrollArea;
class QFrame;
class QTabWidget;
class TMenuItemHint;

// Border icons of a form.
using TBorderIcons = quint8;
constexpr TBorderIcons biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8;

using TCharSet = std::bitset<256>;
TCharSet CharRange(char from, char to);

// One registered key-down handler of a control.
using TKeyDownHandler = std::function<void(QWidget *sender, quint16 &key, TShiftState shift)>;
struct TqzInAllKeyDown
{
    bool base = false;
    QString lclassname;
    TKeyDownHandler AllKeyDown;
};
struct TqzInAllKeyDownStack
{
    QList<TqzInAllKeyDown> Stack; // bottom first
};
// A key a stack changed and the form re-posted.
struct TlastKeyReplace
{
    quint16 oldkey = 0;
    quint16 newkey = 0;
    QPointer<QWidget> sender;
};

using TOnFocusChange = std::function<void(QWidget *sender, bool &needStepNextControl)>;

// The form-side text-replacement list (search text, replacement), applied in order.
extern QList<std::pair<QString, QString>> *ReplaceTextList;
// Scaling is applied only while this is true; the start-up turns it off.
extern bool NeedScaleEnabled;

class TqzForm : public QWidget
{
    Q_OBJECT
public:
    explicit TqzForm(QWidget *owner = nullptr);
    ~TqzForm() override;

    // new F(args...) followed by DoCreate.
    template <typename F, typename... A>
    static F *create(A &&...args)
    {
        F *form = new F(std::forward<A>(args)...);
        form->DoCreate();
        return form;
    }

    // ---- creation, defaults and appearance ----
    virtual void DoCreate();
    // The form's OnCreate: runs OnCreate when set; descendants override it.
    virtual void FormCreate();
    std::function<void()> OnCreate;
    bool docreatestarted = false;

    bool escCanCloseTheForm() const { return FEscCanCloseTheForm; }
    void setEscCanCloseTheForm(bool value) { FEscCanCloseTheForm = value; }
    TBorderIcons borderIcons() const { return fBorderIcons; }
    void setBorderIcons(TBorderIcons icons);
    int allControlCount() const;

    void secureSetFocus(QWidget *control);
    // Activates the form when it is not active and is visible and enabled.
    void SetFocus();
    QWidget *ActiveControl() const;
    void setActiveControl(QWidget *control);
    void AutoScrollInView(QWidget *control);

    int ModalResult() const { return fModalResult; }
    void setModalResult(int value);
    bool isShownModal() const { return fModal; }
    // Shows the form application-modal until its modal result is set (or it is
    // closed, giving Cancel). Raises "Cannot make a visible window modal" for a
    // visible or disabled form. While the dialog automation answers, the form
    // is not made visible.
    int ShowModal();

    static QWidget *getTopMostWindowHandle(QWidget *activeWindow);
    bool isTopMostWindow() const;
    QFrame *createTitlePanel(const QString &caption, const QString &description, const QString &imageFileName);
    static QWidget *findControlByTag(QWidget *parentControl, const QMetaObject *searchClass, int searchTag);
    void SetButtonsHeight(int iheight);
    static void freeControls(QWidget *parentControl);
    static QString appPath();
    static void Process();
    void LOg(const QString &text);
    QStringList memoList;
    bool logenable = false;
    QScrollArea *scrollbox = nullptr;

    static void RegisterClass(const QString &qualifiedName, const QMetaObject *meta);
    static bool rttiObjectInhertisFromTypeStr(const QObject *obj, const QString &typeStr);
    static QString rttiObjectGetPropertyStr(const QObject *obj, const QString &propertyStr);
    static int rttiObjectGetPropertyInt(const QObject *obj, const QString &propertyStr);
    static void rttiObjectInvokeMethod(const QObject *obj, const QString &methodName);

    // ---- keyboard ----
    bool KeysOverride = true;
    bool AutoValidateLookUps = true;
    std::function<bool()> OnIsValid;
    TOnFocusChange OnFocusChange;
    bool WantVK_RETURN = false;
    // Page moves need the form's vertical scroll bar switched on (its Visible setting).
    bool VertScrollBarVisible = true;
    // The form scrolls its contents; a rescale then sets the form's size.
    bool AutoScroll = false;

    void AddWantVK_Return(QWidget *c);
    void RemoveWantVK_Return(QWidget *c);
    bool IsInWantVK_Return(QWidget *c) const;
    void AddWantUDArrows(QWidget *c);
    void RemoveWantUDArrows(QWidget *c);
    bool IsInWantUDArrows(QWidget *c) const;
    void addWantApostrophe(QWidget *c);
    void removeWantApostrophe(QWidget *c);
    bool IsInWantApostrophe(QWidget *c) const;
    void AddKorkerdes(QWidget *c);
    void RemoveKorkerdes(QWidget *c);
    bool IsInKorkerdes(QWidget *c) const;

    void AddOnAllkeydown(QWidget *iComponent, const QString &className, TKeyDownHandler handler, bool base);
    void AddAllkeydown(QWidget *iComponent, TKeyDownHandler handler);
    void removeAllKeyDown(QWidget *iComponent);
    bool isInAllKeyDown(QWidget *iComponent) const;
    void CallNextAllKeyDown(QWidget *iComponent, const QString &iClassName, quint16 &key, TShiftState shift);
    void CallOnKeyDown(QWidget *iComponent, quint16 &key, TShiftState shift);

    // F9: the active control's exit, the access check, then OnF9.
    virtual bool OnF9();
    // The exit of the active control before F9 confirms (its validation runs).
    virtual void ExitActiveControl();

    // ---- menus, access level, focus order, texts, activity ----
    TCharSet RequiredAccessLevel;
    bool CheckRequiredAccessLevel();
    QStringList FocusChangeOrder;
    virtual void FocusChangeByOrder(QWidget *iSender, bool &needStepNextControl);
    virtual bool allowToSetFocus(QWidget *control) const;
    static QTabWidget *ActivatePageControlSheet(QWidget *o);
    static QString ChangeText(const QString &mit);
    static QString TranslateText(const QString &mit, const QString &defaultStr);
    void TranslateForm();

    // The main menu of the form (placed at the top); ids are assigned to its actions.
    void setMainMenu(QMenuBar *menu);
    QMenuBar *mainMenu() const { return fMainMenu; }
    int LastSelectedMenuCm() const { return FLastSelectedMenuCm; }
    QString LastSelectedMenu() const { return fLastSelectedMenu; }
    QString GetLastMenuClicked() const;
    QString MenuPath(int commandId) const;
    void ReplayMenuCm(int mnCm);
    void RePlayMenu() { ReplayMenuCm(FLastSelectedMenuCm); }
    static QAction *FindMenuItemByName(QMenu *searchInsideMenu, const QString &name);
    static QAction *FindMenuItemByName(QMenuBar *searchInsideMenu, const QString &name);
    int CommandIdOf(QAction *action) const;
    bool AllowMenuReplay = true;
    std::function<void(TqzForm *)> OnBeforeMenureplay;
    std::function<void(TqzForm *)> OnAfterMenureplay;
    std::function<void(QAction *)> OnAfterMenuClick;
    bool useMenuitemhint() const { return FuseMenuitemhint; }
    void setUseMenuitemhint(bool value);
    TMenuItemHint *menuitemHintObj() const { return FmenuitemHintObj; }

    // ---- scaling and positioning ----
    bool NeedScale() const;
    void setNeedScale(bool value);
    int listItemHeight() const { return FNeedScale ? FscaledItemHeight : FnonScaledItemHeight; }
    int RealLength(int ol) const;
    double nonScaledScreenRatio() const { return FnonScaledScreenRatio; }
    void SetNeedScaleOncreateScaleConstants();
    void SetScreenRatioToMonitor(int monitor);
    std::function<void(TqzForm *)> OnBeforeChangeScale;
    std::function<void(TqzForm *)> OnAfterChangeScale;
    int scaledFormWidth() const { return FscaledFormWidth; }
    int scaledFormHeight() const { return FscaledFormHeight; }
    int changeScaleItemHeight() const { return FchangeScale_ItemHeight; }
    // 2 = poDesigned... kept only as the positioning step needs it. A form of
    // poScreenCenter is centred on its screen's work area when it is first shown.
    enum TPosition { poDesigned, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
    TPosition Position = poDesigned;
    int ForiginaltopBeforeCenter = 0;

signals:
    void activated();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    virtual void Activate();
    virtual void Deactivate();
    void AfterCreateCorrections();
    void FirstActivation();
    void FitToWorkArea();
    void CenterOnScreen();
    void Rescale(int m, int d, int itemHeight, double screenRatio, int formWidth, int formHeight);

private:
    friend class TqzKeyRouter;
    bool HandleChildKey(QWidget *control, QKeyEvent *e);
    void FocusChanged(QWidget *old, QWidget *now);
    void PageMove(QWidget *control, bool down);
    // The first or last control of the form in tab order.
    void FocusEdgeControl(bool last);
    static void AddTo(QList<QPointer<QWidget>> &list, QWidget *c);
    static void RemoveFrom(QList<QPointer<QWidget>> &list, QWidget *c);
    static bool IsIn(const QList<QPointer<QWidget>> &list, QWidget *c);
    void MenuHovered(QAction *action);
    void MenuTriggered(QAction *action);

    bool FEscCanCloseTheForm = true;
    TBorderIcons fBorderIcons = biSystemMenu | biMinimize | biMaximize;
    int fModalResult = 0;
    bool fModal = false;
    bool lfirstactivate = true;
    bool fPlaced = false;
    QPointer<QWidget> fLastFocusedEdit;

    QList<QPointer<QWidget>> wantvkReturnList, wantUDArrowsList, wantApostropheList, korkerdeslist;
    QHash<QWidget *, TqzInAllKeyDownStack> Finallkeydownevents;
    QHash<QWidget *, TlastKeyReplace> replacekeystack;

    QMenuBar *fMainMenu = nullptr;
    int FLastSelectedMenuCm = 0;
    QString fLastSelectedMenu;
    bool FuseMenuitemhint = false;
    TMenuItemHint *FmenuitemHintObj = nullptr;

    bool FNeedScale = true;
    bool lastNeedscaleState = false;
    double FnonScaledScreenRatio = 1;
    int FnonScaledScreenRatio1 = 1, FnonScaledScreenRatio2 = 1;
    int FnonScaledItemHeight = 16, FscaledItemHeight = 16;
    int FscaledFormWidth = 0, FscaledFormHeight = 0, FnonScaledFormWidth = 0, FnonScaledFormHeight = 0;
    int FchangeScale_ItemHeight = 16, FchangeScale_ScreenRatio1 = 1, FchangeScale_ScreenRatio2 = 1;
    double FchangeScale_WidthRatio = 1;
};

TqzForm *FindOwnerQzForm(QObject *component);
TqzForm *FindParentQzForm(QWidget *control);

// The unit's start: the replacement list and the keyboard router; the form-side
// recorder is the foundation's ActivationListener.
void InitQzForm();
void DoneQzForm();
