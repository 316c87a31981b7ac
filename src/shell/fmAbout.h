#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>

// The About box: a borderless picture with the program's name, the memory of the
// machine and its operating system. A click anywhere closes it. The box is as wide as
// its longest line needs (an operating system's name can be long).
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QString MemoryText() const { return FMemory; }
    QString OsText() const { return FOs; }
    // Sets the system line (the constructor reads the machine's) and sizes the box again.
    void SetOsText(const QString& text);
    // An installed program works on the user's own copy of the configuration database:
    // the box names it (a line of its own; none when empty).
    void SetConfigCopy(const QString& path);
    QString ConfigCopyText() const;
    // Where each line is drawn, with its text and font, top to bottom.
    struct TLine {
        QString Text;
        QFont Font;
        QRect Rect;
    };
    QList<TLine> Lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Layout();
    QString FMemory;
    QString FOs;
    QString FConfigCopy;
};
