/*
 * Collects the unit, project, business and canton code of an upload. The constructor loads the
 * stored answers and reads the canton table into FQuery. The boxes are then filled in one of two
 * ways: showEvent builds them from FQuery, or LockTo builds them from a given list and sets
 * FLocked, after which showEvent leaves them alone. Both ways settle FCantonCode, and the change
 * handlers keep it in step with what the user picks. Only an accepted close passes the values on,
 * to the shared filing and application state and to the settings file.
 */
#include "fmReportDataInfo.h"

#include "utFilingState.h"

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "platform/utIniFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("ReportDataInfo");

QString IniFile() {
    return AppState().Files().SettingsFile(QStringLiteral("ReportData.Ini"));
}
} // namespace

TReportDataInfoForm::TReportDataInfoForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReportDataInfoForm"));
    setWindowTitle(QStringLiteral("报件单位信息"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FEdtUnitName = new QLineEdit(this);
    FEdtUnitName->setObjectName(QStringLiteral("edtUnitName"));
    FEdtItemName = new QLineEdit(this);
    FEdtItemName->setObjectName(QStringLiteral("edtItemName"));
    FEdtBizName = new QLineEdit(this);
    FEdtBizName->setObjectName(QStringLiteral("edtBizName"));
    FCityBox = new QComboBox(this);
    FCityBox->setObjectName(QStringLiteral("CityBox"));
    FCountryBox = new QComboBox(this);
    FCountryBox->setObjectName(QStringLiteral("CountryBox"));
    form->addRow(QStringLiteral("报件单位名称："), FEdtUnitName);
    form->addRow(QStringLiteral("上报项目名称："), FEdtItemName);
    form->addRow(QStringLiteral("上报业务名称："), FEdtBizName);
    auto* canton = new QHBoxLayout;
    canton->addWidget(FCityBox, 1);
    canton->addWidget(new QLabel(QStringLiteral("市"), this));
    canton->addWidget(FCountryBox, 1);
    canton->addWidget(new QLabel(QStringLiteral("县"), this));
    form->addRow(QStringLiteral("行政区划："), canton);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, 210);

    // Creation: the business of the open case, then what the clerk entered last time.
    const TIniFile ini(IniFile());
    FEdtBizName->setText(AppState().CurrentBizAlias);
    FEdtUnitName->setText(ini.ReadString(kSection, QStringLiteral("UnitName"), QString()));
    FEdtItemName->setText(ini.ReadString(kSection, QStringLiteral("ItemName"), QString()));
    FCantonCode = ini.ReadString(kSection, QStringLiteral("Canton"), QString());
    // The stored name is a fallback: a non-empty alias of the open case stays as set above.
    if (AppState().CurrentBizAlias.isEmpty())
        FEdtBizName->setText(ini.ReadString(kSection, QStringLiteral("BizName"), QString()));
    FRememberedCity = ini.ReadString(kSection, QStringLiteral("CantonCity"), QString());
    FRememberedCounty = ini.ReadString(kSection, QStringLiteral("CantonCountry"), QString());
    FCityID = ini.ReadInteger(kSection, QStringLiteral("CityID"), 0);
    // The table is read once, so later lookups need no database. Without a TDataMain instance, or
    // when the query fails, FQuery stays empty and showEvent has no cities to offer. The order by
    // CantonID is also the order of the entries in the boxes.
    if (TDataMain* dm = TDataMain::Instance()) {
        QSqlQuery q(dm->MainConn());
        if (q.exec(QStringLiteral(
                "select CantonID, CantonName, CantonCode, SeniorID from tcCanton order by CantonID")))
            while (q.next())
                FQuery.append(
                    {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    }
    // The activated signal comes only from a user's choice, not from setCurrentIndex, so filling
    // the boxes from code does not change FCantonCode through these handlers.
    connect(FCityBox, &QComboBox::activated, this, &TReportDataInfoForm::CityChange);
    connect(FCountryBox, &QComboBox::activated, this, &TReportDataInfoForm::CountryChange);
}

// Returns a pointer into FQuery, which is filled only in the constructor, so the pointer stays
// valid as long as the form. Null means that no row has this id; the callers then keep the code
// they have.
const TReportDataInfoForm::TRow* TReportDataInfoForm::Row(int id) const {
    for (const TRow& r : FQuery)
        if (r.Id == id)
            return &r;
    return nullptr;
}

void TReportDataInfoForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FLocked || FShown)
        return;
    // Without this flag a second show would append the cities again.
    FShown = true;
    const QSignalBlocker blockCity(FCityBox);
    const QSignalBlocker blockCounty(FCountryBox);
    int cityId = 0;
    bool found = false;
    for (const TRow& r : FQuery) {
        // Rows with SeniorId 0 are the cities. A county names its city there: a row with Id 5 and
        // SeniorId 0 is a city, and a row with SeniorId 5 is a county under it.
        if (r.SeniorId != 0)
            continue;
        FCityBox->addItem(r.Name, r.Id);
        if (r.Name == FRememberedCity) {
            cityId = r.Id;
            found = true;
        }
    }
    // The first addItem makes its entry current, so the choice is taken back here. With no
    // remembered city the box stays blank and FCantonCode keeps the stored code.
    FCityBox->setCurrentIndex(-1);
    if (!found)
        return;
    FCityBox->setCurrentIndex(FCityBox->findData(cityId));
    FCityID = cityId;
    FillCounties(cityId);
    // A remembered county that is not under this city gives -1 and a blank box; FillCounties has
    // then left FCountyID at 0, its mark for no match.
    FCountryBox->setCurrentIndex(FCountryBox->findText(FRememberedCounty));
    if (const TRow* county = Row(FCountyID))
        FCantonCode = county->Code;
}

// Rebuilds the county box for one city and leaves nothing selected, so the caller makes the
// choice. On the way it notes in FCountyID the row whose name equals the remembered county.
void TReportDataInfoForm::FillCounties(int cityId) {
    const QSignalBlocker block(FCountryBox);
    FCountryBox->clear();
    FCountyID = 0;
    for (const TRow& r : FQuery) {
        if (r.SeniorId != cityId)
            continue;
        FCountryBox->addItem(r.Name, r.Id);
        if (r.Name == FRememberedCounty)
            FCountyID = r.Id;
    }
    FCountryBox->setCurrentIndex(-1);
}

// The counties are refilled with none selected, so the code becomes that of the city itself until
// CountryChange replaces it with a county's.
void TReportDataInfoForm::CityChange(int index) {
    if (FLocked || index < 0)
        return;
    FCityID = FCityBox->itemData(index).toInt();
    FillCounties(FCityID);
    if (const TRow* city = Row(FCityID))
        FCantonCode = city->Code;
}

void TReportDataInfoForm::CountryChange(int index) {
    if (index < 0)
        return;
    // Locked to the service's answer, the code comes with the entry.
    const QVariant code = FCountryBox->itemData(index, Qt::UserRole + 1);
    if (code.isValid()) {
        FCantonCode = code.toString();
        return;
    }
    // Entries from FillCounties carry only the row id, so their code is looked up in FQuery.
    if (const TRow* county = Row(FCountryBox->itemData(index).toInt()))
        FCantonCode = county->Code;
}

void TReportDataInfoForm::LockTo(const QList<TCanton>& cantons) {
    FLocked = true;
    FCityBox->setEnabled(false);
    FEdtUnitName->setEnabled(false);
    FEdtBizName->setEnabled(false);
    const QSignalBlocker blockCity(FCityBox);
    const QSignalBlocker blockCounty(FCountryBox);
    FCityBox->clear();
    FCountryBox->clear();
    // Each county overwrites FCantonCode, so it ends as the code of the last one, which is also
    // the entry selected below. With two counties the second is preselected.
    for (const TCanton& c : cantons) {
        if (c.Level == 0) {
            FCityBox->addItem(c.Name, c.Id);
        } else {
            FCountryBox->addItem(c.Name, c.Id);
            FCountryBox->setItemData(FCountryBox->count() - 1, c.Code, Qt::UserRole + 1);
            FCantonCode = c.Code;
        }
    }
    FCityBox->setCurrentIndex(FCityBox->count() > 0 ? 0 : -1);
    if (FCityBox->count() > 0)
        FCityID = FCityBox->itemData(0).toInt();
    // A single county leaves nothing to choose. For an empty box count() - 1 is -1, which selects
    // nothing.
    FCountryBox->setEnabled(FCountryBox->count() != 1);
    FCountryBox->setCurrentIndex(FCountryBox->count() - 1);
}

// Stores the entries on acceptance only; a cancel changes neither the shared state nor the
// settings file. The base call comes last because it closes the dialog and emits its signals, so
// whoever reacts to them finds the new values in place.
void TReportDataInfoForm::done(int result) {
    if (result == QDialog::Accepted) {
        TFilingState& filing = FilingState();
        filing.UnitName = FEdtUnitName->text();
        filing.ItemName = FEdtItemName->text();
        filing.CantonCode = FCantonCode;
        AppState().CurrentBizAlias = FEdtBizName->text();
        TIniFile ini(IniFile());
        ini.WriteString(kSection, QStringLiteral("UnitName"), filing.UnitName);
        ini.WriteString(kSection, QStringLiteral("ItemName"), filing.ItemName);
        ini.WriteString(kSection, QStringLiteral("Canton"), FCantonCode);
        ini.WriteString(kSection, QStringLiteral("BizName"), FEdtBizName->text());
        // The next opening finds the city and county again by these names, not by their ids.
        ini.WriteString(kSection, QStringLiteral("CantonCity"), FCityBox->currentText());
        ini.WriteString(kSection, QStringLiteral("CantonCountry"), FCountryBox->currentText());
        ini.WriteString(kSection, QStringLiteral("CityID"), QString::number(FCityID));
        ini.UpdateFile();
    }
    QDialog::done(result);
}
