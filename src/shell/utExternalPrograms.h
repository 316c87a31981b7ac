#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Outside filing programs listed in OutReportProgram.Ini: one section per program
// with the keys SysName and ExeFileName.
class TExternalPrograms {
public:
    static constexpr int kFirstId = 100000001;
    // Identifiers above this value denote an outside program, the others a BizID.
    static constexpr int kIdThreshold = 10000000;

    QStringList Names;
    QList<int> Ids;    // 100000001 + the section's position in the file
    QStringList Paths; // executable of the program at the same position

    // Reads the file; sections without a SysName are skipped but still count.
    void Load(const QString& iniFile);
    // Writes the lists under sections "0", "1", …, replacing the whole file once the
    // new one is complete; false (with the reason in error) when it cannot be written.
    bool Save(const QString& iniFile, QString* error = nullptr) const;

    int Count() const { return int(Names.size()); }
    int IndexOfId(int id) const;

    // Starts the program at the index. A missing executable may be located by the
    // user (the choice is stored and the file rewritten). The starter runs the
    // program; it returns false when the program could not be started.
    using TStarter = std::function<bool(const QString&)>;
    bool Launch(int index, const QString& iniFile, const TStarter& starter = {});
};
