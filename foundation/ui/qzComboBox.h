#pragma once
// The program's drop-down list. Items usually begin with a short code; typed
// characters collect in a key buffer (at most 10 characters, emptied after a
// second of silence) that selects an item by its code or text, number
// shortcuts pick an item by position, a complete code moves on to the next
// field, and an unmatched key opens the list. The list widens itself to its
// widest item.

#include <QComboBox>

#include <functional>

class TqzComboBox;

// The item list with its id length.
class TqzComboBoxStrings
{
public:
    explicit TqzComboBoxStrings(TqzComboBox *comboBox) : fComboBox(comboBox) {}
    TqzComboBox *ComboBox() const { return fComboBox; }
    qint16 IdLength() const { return FIdLength; }
    void setIdLength(qint16 value) { FIdLength = value; }

    int Add(const QString &s);
    void Insert(int index, const QString &s);
    // With an id length: the first item whose padded id equals s's (ignoring
    // case); otherwise the exact text (ignoring case); -1 when none.
    int IndexOf(const QString &s) const;
    // Sorts items l..r in place (case-insensitive).
    void gyorsanrendez(int l, int r);

private:
    TqzComboBox *fComboBox;
    qint16 FIdLength = 1;
};

class TqzComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TqzComboBox(QWidget *parent = nullptr);

    bool autoSetDropdownWidth = true;
    int dropDownWidthMultiplier = 0;
    qint16 IdLength() const { return fItems.IdLength(); }
    void setIdLength(qint16 value) { fItems.setIdLength(value); }
    TqzComboBoxStrings &qzItems() { return fItems; }
    const TqzComboBoxStrings &qzItems() const { return fItems; }

    void SetComboText(const QString &value);
    QChar AsChar() const;
    void setAsChar(QChar c);
    QString AsString() const { return currentText(); }
    void setAsString(const QString &value);
    QString getIdStr() const;

    virtual bool SearchInItems(const QString &what);
    bool SearchInItemsWithoutChanging(const QString &what) const;
    static void SetAllQzComboboxIdLengthToZero(QWidget *parent);

    bool needKeyPressEventHandling(QChar &key) const;
    bool doKeyPressEventHandling(QChar key);

    const QString &keyBuffer() const { return FKeyBuffer; }
    // The width the list got at its last opening.
    int lastDroppedWidth() const { return fLastDroppedWidth; }
    // Milliseconds of a monotonic clock; tests replace it.
    std::function<quint64()> TickCount;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool IsListStyle() const { return !isEditable(); }
    // The search's decisions: the index to select (-1 none), whether to move
    // on, whether to open the list.
    struct TSearch
    {
        int index = -1;
        bool assigned = false; // the item index was set (maybe to none)
        bool selected = false;
        bool moveOn = false;
        bool openList = false;
    };
    TSearch Search(const QString &what) const;
    void TypeChar(QChar c);
    void MoveOn();

    TqzComboBoxStrings fItems{this};
    QString FKeyBuffer;
    bool FNeedBufferClear = true;
    quint64 FqzLastTime = 0;
    int fLastDroppedWidth = 0;
};
