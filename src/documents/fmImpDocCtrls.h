#pragma once

#include <QFrame>
#include <QPlainTextEdit>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QWidget;

// The one-line memo of a document row: no line breaks (Enter moves on), no more
// than its column holds (bytes of the GBK code page), 22 pixels high, and 33 (two lines) while its text is
// wider than the box.
class TImpDocMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    TImpDocMemo(int maxLength, QWidget* parent);
    int MaxLength() const { return FMaxLength; }
    QString Text() const { return toPlainText(); }
    // Sets the text without an edit notification.
    void SetText(const QString& text);
    // Height 33 at top 7 when the text is wider than the box, else 22 at top 13.
    void UpdateHeight();

Q_SIGNALS:
    void Edited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void OnChanged();
    int FMaxLength;
    bool FSetting = false;
};

// One line of the documents window's document list (a present document or an
// absent configured type): the sequence label, the presence box, the name, the
// copies, the kind and the description. The window sets the notification handlers;
// a mouse press anywhere on the row or the focus entering an editor selects it.
class TImpDocCtrls : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;

    explicit TImpDocCtrls(QWidget* parent);

    int ImpDocNum = 0; // 0 while the document is absent
    int ImpDocID = 0;

    std::function<void(TImpDocCtrls*, bool checked)> OnPresenceChanged;
    std::function<void(TImpDocCtrls*, const QString&)> OnNameChanged;
    std::function<void(TImpDocCtrls*, int)> OnCountChanged;
    std::function<void(TImpDocCtrls*, const QString&)> OnDescriptionChanged;
    std::function<void(TImpDocCtrls*, const QString&)> OnKindChanged;
    std::function<void(TImpDocCtrls*)> OnSelected;

    // Values, set without notifications.
    void SetValues(const QString& name, int count, const QString& kind, const QString& description);
    void SetSequence(int sequence); // 0 = blank
    void SetChecked(bool checked);
    bool Checked() const;
    // Sets the copies without a notification (after a refused value).
    void SetCount(int count);

    // The row's colours: normal (sky blue) or current (cream).
    void SetCurrent(bool current);
    bool IsCurrent() const { return FCurrent; }
    // Disabled rows keep only the presence box usable and cannot be selected.
    void SetRowEnabled(bool enabled);
    bool RowEnabled() const { return FEnabled; }
    // Read-only rows refuse every edit, the presence box included.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return FReadOnly; }

    QLabel* SequenceLabel() const { return FSequence; }
    QCheckBox* PresenceBox() const { return FPresence; }
    TImpDocMemo* NameMemo() const { return FName; }
    QSpinBox* CountEdit() const { return FCount; }
    QComboBox* KindBox() const { return FKind; }
    TImpDocMemo* DescriptionMemo() const { return FDescription; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyColour();
    void Watch(QWidget* w);

    QLabel* FSequence;
    QCheckBox* FPresence;
    TImpDocMemo* FName;
    QSpinBox* FCount;
    QComboBox* FKind;
    TImpDocMemo* FDescription;
    QGroupBox* FDescriptionBox;
    bool FCurrent = false;
    bool FEnabled = true;
    bool FReadOnly = false;
    bool FSetting = false;
};
