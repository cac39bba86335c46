#pragma once
// The program's only window: a fixed-size wizard of seven pages from the choice
// of a rate source to rates stored in the business system's database.
//
// Pages: 0 source and options, 1 currencies and period (history runs), 2
// download, 3 review, 4 storing, 5 finished, 6 error list. Each page does its
// work when it becomes the current page (NotebookPageChanged); the download and
// storing pages move on by themselves, so page changes nest. The work itself is
// done by the IZorvantSteps given at creation.

#include "foundation/ui/qzForm.h"
#include "wizard/ZorvantReview.h"
#include "wizard/ZorvantSteps.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QList>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class TqzComboBox;

// A titled group of radio buttons with one chosen item (-1 for none). Setting the
// item clamps it to -1 .. count - 1 and emits Click when it changes; a click on a
// button emits Click as well.
class TZorvantRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TZorvantRadioGroup(const QString &caption, int columns, QWidget *parent);

    void SetItems(const QStringList &items);
    void ClearItems() { SetItems({}); }
    QStringList Items() const { return fItems; }
    int Count() const { return int(fItems.size()); }
    int ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int index);
    QRadioButton *Button(int index) const;

signals:
    void Click();

private:
    void Rebuild();
    int fColumns;
    QStringList fItems;
    int fItemIndex = -1;
    QList<QRadioButton *> fButtons;
    QButtonGroup *fGroup;
};

// The proxy of the web client from that file's "Proxy Settings" section.
TZorvantProxy ReadZorvantProxy(const QString &iniFileName);

class TZorvantMainForm : public TqzForm, private IZorvantStepHost
{
    Q_OBJECT
public:
    enum TPage { pgWelcome, pgHistorySettings, pgConnect, pgSettings, pgDatabaseInsert, pgFinished, pgErrorFinish };

    // The form uses the steps for its whole life; the ini file keeps the proxy and the review ticks.
    TZorvantMainForm(IZorvantSteps &steps, const QString &iniFileName, QWidget *owner = nullptr);
    ~TZorvantMainForm() override;

    void FormCreate() override;

    // Adds one numbered entry to the error list (the caller shows the error page).
    void AddError(const QString &text);
    // The error list's text.
    QString ErrorText() const;
    int PageIndex() const;
    // The milliseconds a silent run waits on the finished page before it closes.
    int SilentCloseDelay = 2500;
    // Unattended: reaching the error page prints the list to standard error and closes the
    // form (at once when it is there already, as after a failed database connection at creation).
    void SetEndOnErrorPage(bool value);
    // The program's exit code for the run so far: ZorvantExitErrorPage when it is on the
    // error page or a download or storing step failed with an error (the flow then moves
    // on as after the step, and a silent run even closes on the finished page);
    // ZorvantExitFinished otherwise.
    int ExitCode() const;

    // Event handlers.
    void bankClick();
    void banksSelect();
    void NotebookPageChanged();
    void NextButtonClick();
    void BackButtonClick();
    void CancelButtonClick();
    void FormActivate();

    // The run's choices as the controls hold them.
    TZorvantRunChoices RunChoices() const;

    // Controls (named as the pages use them).
    QFrame *HeaderPanel;
    QLabel *HeaderImage, *TitleLabel, *DescriptionLabel;
    QStackedWidget *Notebook;
    QPushButton *BackButton, *NextButton, *CancelButton;
    // page 0
    QLabel *WarningLabel, *BanksLabel;
    TZorvantRadioGroup *bank, *tipus, *datum;
    QCheckBox *cbOnlyMiddleExchangeRate, *cbQueryExchangeHistory;
    TqzComboBox *banks;
    // page 1
    QLabel *ConnectDatabaseImage, *ConnectDatabaseLabel, *Image1, *Label1, *FromDateLabel, *ToDateLabel;
    QTreeWidget *lvConnectDatabase;
    QLineEdit *meFromDate, *meToDate;
    // page 2
    QList<QLabel *> ProcessImages, ProcessLabels;
    QProgressBar *ProgressBar1, *ProgressBar2;
    // page 3
    QLabel *SettingsInfoLabel, *DateTimeLabel;
    QTreeWidget *ListView;
    QCheckBox *cbCreateNonExistsCurrencies, *cbCreateReversedExchanges, *cbCreateCrossExchanges;
    // page 4
    QList<QLabel *> DatabaseImages, DatabaseLabels;
    QProgressBar *pbDatabaseInsert;
    // page 5
    QLabel *ProgramNameLabel, *FinishedLabel;
    // page 6
    QPlainTextEdit *ErrorMemo;

protected:
    void Activate() override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // IZorvantStepHost
    void StepLine(TZorvantStepLine line, bool running) override;
    void ShowMessage(const QString &text, bool warning) override;
    void StoreProgress(int position, int maximum) override;

    void SetUpPage(int page);
    bool IsOwnInput(QObject *watched) const;

    void BuildControls();
    void ShowPage(int page);
    void ReportStepErrors(const TZorvantStepResult &result);
    int Source() const;
    void UpdateNextButton();
    void LoadBanks();
    void LoadCurrencies();
    void ShowCurrentRates();
    void ShowHistoryRates();
    void FillListView(const TReviewList &list, bool checkBoxes);
    QList<TReviewRow> ListViewRows() const;
    static int CountCheckedItems(const QTreeWidget *list);
    bool CheckQuerySettings();
    void EndUnattendedOnErrorPage();

    IZorvantSteps &fSteps;
    QString fIniFileName;
    TZorvantProxy fProxy;
    TZorvantRates fRates;
    TReviewTickStore fTickStore;
    bool FirstActivate = true;
    int fErrorCount = 0; // the error list's counter (its tag)
    bool fErrorListPrinted = false;
    bool fEndOnErrorPage = false;
    bool fStepRaised = false; // a download or storing step left with an error
    // While a page's step runs, the user's input to the window is dropped (see eventFilter).
    int fInputBlocked = 0;
    int fPressPage = -1;      // the page the last mouse press reached
    quint64 fPressTime = 0;   // when that press was made (window-system time, 0 unknown)
    bool fDroppingClick = false; // the press of this click was dropped
    int fProgressMaximum = -1;
    QElapsedTimer fProgressPainted;
};
