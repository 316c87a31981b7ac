/*
 * Maps the class names stored in layouts to functions that make the matching widgets. Names are
 * lower-cased both when stored and when looked up, while the entry keeps the spelling it was
 * registered with. The one registry fills itself with the standard classes while it is being
 * constructed, so they are in place before a caller can add or replace a class. An entry with an
 * empty factory marks a class that is known but yields no widget.
 */
#include "utLayoutClasses.h"

#include "sheets/controls/qxButton.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBImage.h"
#include "sheets/controls/qxDBNavBtn.h"
#include "sheets/controls/qxDBNavigator.h"
#include "sheets/controls/qxDBTextBtn.h"
#include "sheets/controls/qxGisControl.h"
#include "sheets/controls/qxGraphicControls.h"
#include "sheets/controls/qxPageControl.h"
#include "sheets/controls/qxStdControls.h"

// The registry is built on the first call, so other static objects may use it during start-up
// whatever their order of initialization.
TLayoutClassRegistry& TLayoutClassRegistry::Instance() {
    static TLayoutClassRegistry registry;
    return registry;
}

TLayoutClassRegistry::TLayoutClassRegistry() {
    // Passes itself on: calling Instance() from here would re-enter the initialization of the
    // static object that is still under way.
    RegisterStandardLayoutClasses(*this);
}

// Inserting replaces an entry whose name differs at most in case, together with its spelling. The
// last registration therefore wins, and widgets created earlier stay as they are.
void TLayoutClassRegistry::Register(const QString& className, TFactory factory) {
    FClasses.insert(className.toLower(), TEntry{className, std::move(factory)});
}

void TLayoutClassRegistry::RegisterNonVisual(const QString& className) {
    // The empty factory is the non-visual mark that IsNonVisual() and Create() test. Registering a
    // name here also takes away a factory it had before.
    FClasses.insert(className.toLower(), TEntry{className, TFactory()});
}

void TLayoutClassRegistry::Unregister(const QString& className) {
    FClasses.remove(className.toLower());
}

bool TLayoutClassRegistry::IsRegistered(const QString& className) const {
    return FClasses.contains(className.toLower());
}

// False for an unknown class too, so a caller that got null from Create() can tell the two reasons
// apart here.
bool TLayoutClassRegistry::IsNonVisual(const QString& className) const {
    const auto it = FClasses.constFind(className.toLower());
    return it != FClasses.cend() && !it->Factory;
}

QWidget* TLayoutClassRegistry::Create(const QString& className, QWidget* parent) const {
    const auto it = FClasses.constFind(className.toLower());
    // An empty std::function throws when called, so non-visual classes must be turned away before
    // the call below.
    if (it == FClasses.cend() || !it->Factory)
        return nullptr;
    return it->Factory(parent);
}

// For example "tdbedit" gives "TDBEdit"; an unknown name gives a null string.
QString TLayoutClassRegistry::CanonicalName(const QString& className) const {
    const auto it = FClasses.constFind(className.toLower());
    return it == FClasses.cend() ? QString() : it->Name;
}

QStringList TLayoutClassRegistry::ClassNames() const {
    QStringList names;
    for (const TEntry& entry : FClasses)
        names << entry.Name;
    // The hash has no dependable order. The sort is case-sensitive, which puts "TqxButton" after
    // "TSplitter".
    names.sort();
    return names;
}

namespace {

// T needs a constructor taking the parent widget and must derive from QWidget. With a parent
// given, Qt's parent-child ownership deletes the widget.
template <typename T>
TLayoutClassRegistry::TFactory Make() {
    return [](QWidget* parent) -> QWidget* {
        return new T(parent);
    };
}

} // namespace

// Works on the registry passed in because it runs inside the constructor. Running it again later
// would put the standard factories back over subclasses registered under these names.
void RegisterStandardLayoutClasses(TLayoutClassRegistry& r) {
    using namespace Layout;
    r.Register(QStringLiteral("TDBEdit"), Make<TDBEdit>());
    r.Register(QStringLiteral("TDBMemo"), Make<TDBMemo>());
    r.Register(QStringLiteral("TDBRichEdit"), Make<TDBRichEdit>());
    r.Register(QStringLiteral("TDBComboBox"), Make<TDBComboBox>());
    r.Register(QStringLiteral("TDBNavigator"), Make<TDBNavigator>());
    r.Register(QStringLiteral("TDBGrid"), Make<TDBGrid>());
    r.Register(QStringLiteral("TDBImage"), Make<TDBImage>());
    r.Register(QStringLiteral("TLabel"), Make<TLabel>());
    r.Register(QStringLiteral("TMemo"), Make<TMemo>());
    r.Register(QStringLiteral("TEdit"), Make<TEdit>());
    r.Register(QStringLiteral("TPanel"), Make<TPanel>());
    r.Register(QStringLiteral("TGroupBox"), Make<TGroupBox>());
    r.Register(QStringLiteral("TRadioGroup"), Make<TRadioGroup>());
    r.Register(QStringLiteral("TRichEdit"), Make<TRichEdit>());
    r.Register(QStringLiteral("TShape"), Make<TShape>());
    r.Register(QStringLiteral("TImage"), Make<TImage>());
    r.Register(QStringLiteral("TBevel"), Make<TBevel>());
    r.Register(QStringLiteral("TSplitter"), Make<TSplitter>());
    r.Register(QStringLiteral("TDBCheckBox"), Make<TDBCheckBox>());
    r.Register(QStringLiteral("TDBLookupComboBox"), Make<TDBLookupComboBox>());
    r.Register(QStringLiteral("TPopupDataList"), Make<TPopupDataList>());
    // Scripts stored in layouts are not run: the class is known so that layouts holding
    // it load, but it is never created.
    r.RegisterNonVisual(QStringLiteral("TDCScripter"));
    r.Register(QStringLiteral("TqxDBNavBtn"), Make<TqxDBNavBtn>());
    r.Register(QStringLiteral("TqxDBTextBtn"), Make<TqxDBTextBtn>());
    r.Register(QStringLiteral("TPageControl"), Make<TPageControl>());
    r.Register(QStringLiteral("TTabSheet"), Make<TTabSheet>());
    r.Register(QStringLiteral("TOleContainer"), Make<TOleContainer>());
    r.Register(QStringLiteral("TqxDBImage"), Make<TqxDBImage>());
    r.Register(QStringLiteral("TqxButton"), Make<TqxButton>());
    r.Register(QStringLiteral("TQXGISControl"), Make<TQXGISControl>());
    r.Register(QStringLiteral("TStatusBar"), Make<TStatusBar>());
    r.Register(QStringLiteral("TScrollBox"), Make<TScrollBox>());
    r.Register(QStringLiteral("TPaintBox"), Make<TPaintBox>());
    r.Register(QStringLiteral("TEDBImage"), Make<TEDBImage>());
    r.Register(QStringLiteral("TDBCtrlGrid"), Make<TDBCtrlGrid>());
}
