#include "utFixedAnswers.h"

QDateTime GetSysDateTime() {
    return QDateTime::currentDateTime();
}

QDateTime GetServerDateTime() {
    return QDateTime::currentDateTime();
}

QVariant EvaluateExpression(const QString&, int) {
    return QVariant();
}

int GetRecState(int) {
    return -1;
}

QString PassThrough(const QString& value, const QString&) {
    return value;
}

int CountRelated(const QString&, int) {
    return 0;
}

int GetClientClass() {
    return 3;
}

TDataSetPtr LookupRecord(const QString&, const QString&) {
    return nullptr;
}

bool CheckRight(int) {
    return false;
}

bool CheckLocked(int) {
    return false;
}

bool CheckOnline() {
    return false;
}

void BeforePrintHook(int) {}

void ImportMapHook(int, const QString&) {}

void ImportMapLayerHook(int, const QString&) {}
