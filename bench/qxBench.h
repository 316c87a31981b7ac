#pragma once

// What the benchmark programs share.

#include <QByteArray>
#include <QFile>
#include <algorithm>

// The middle value of the measured times (0 when there are none): one slow run, a
// cache filling or the machine busy for a moment, does not move it.
template <class Container>
double Median(Container values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The machine's load (/proc/loadavg), printed beside the figures: other programs on a
// shared machine stretch every time measured.
inline QByteArray LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}
