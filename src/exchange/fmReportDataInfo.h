#pragma once

#include "exchange/client/utExchangeDocs.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// "报件单位信息": the filing unit, the project, the business and the division of an
// upload. It remembers its values in ReportData.Ini, section ReportDataInfo. Unlocked,
// the cities and counties come from tcCanton of the configuration; locked to the
// service's answer, they are the divisions the filer may file for.
class TReportDataInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TReportDataInfoForm(QWidget* parent = nullptr);

    // Fills the boxes from the service's divisions and locks what the answer fixes.
    void LockTo(const QList<TCanton>& cantons);

    QString CantonCode() const { return FCantonCode; }
    QComboBox* CityBox() const { return FCityBox; }
    QComboBox* CountryBox() const { return FCountryBox; }
    QLineEdit* EdtUnitName() const { return FEdtUnitName; }
    QLineEdit* EdtItemName() const { return FEdtItemName; }
    QLineEdit* EdtBizName() const { return FEdtBizName; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TRow {
        int Id = 0;
        QString Name;
        QString Code;
        int SeniorId = 0;
    };
    void FillCounties(int cityId);
    void CityChange(int index);
    void CountryChange(int index);
    const TRow* Row(int id) const;

    QLineEdit* FEdtUnitName;
    QLineEdit* FEdtItemName;
    QLineEdit* FEdtBizName;
    QComboBox* FCityBox;
    QComboBox* FCountryBox;
    QList<TRow> FQuery; // tcCanton by CantonID
    bool FLocked = false;
    bool FShown = false;
    QString FCantonCode;
    QString FRememberedCity;
    QString FRememberedCounty;
    int FCityID = 0;
    int FCountyID = 0;
};
