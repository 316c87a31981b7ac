#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The control classes a sheet layout may contain, by the class name the layout stores.
// The form builder creates every component through this registry, so a later module
// gives a class its behaviour by registering a subclass under the same name:
//
//   TLayoutClassRegistry::Instance().Register(QStringLiteral("TqxDBNavBtn"),
//       [](QWidget* parent) { return new TMyNavBtn(parent); });
//
// A factory returns a widget that is also a TLayoutControl (utLayoutControl.h). A class
// registered without a factory is known but never instantiated (the script component
// of layouts: its scripts are not run).
class TLayoutClassRegistry {
public:
    using TFactory = std::function<QWidget*(QWidget* parent)>;

    static TLayoutClassRegistry& Instance();

    void Register(const QString& className, TFactory factory);
    void RegisterNonVisual(const QString& className);
    void Unregister(const QString& className);

    // Class names compare without regard to case, as the streaming system does.
    bool IsRegistered(const QString& className) const;
    bool IsNonVisual(const QString& className) const;
    // The widget for the class, or null when the class is unknown or non-visual.
    QWidget* Create(const QString& className, QWidget* parent) const;
    // The registered spelling of a class name.
    QString CanonicalName(const QString& className) const;
    QStringList ClassNames() const;

private:
    TLayoutClassRegistry();
    struct TEntry {
        QString Name;
        TFactory Factory;
    };
    QHash<QString, TEntry> FClasses; // key: lower-case name
};

// The 35 classes of stored layouts with their standard widgets; run by Instance().
void RegisterStandardLayoutClasses(TLayoutClassRegistry& registry);
