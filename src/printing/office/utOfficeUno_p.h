#pragma once

// Shared between the office process owner and the editor; UNO types stay in the
// office library's sources.
#if QX_HAVE_UNO

#include "printing/office/utOffice.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <memory>
#include <rtl/ustring.hxx>

using rtl::OUString;

namespace css = com::sun::star;

struct TOffice::TImpl {
    std::unique_ptr<QProcess> Process;
    std::unique_ptr<QTemporaryDir> Profile;
    QString PipeName;
    css::uno::Reference<css::uno::XComponentContext> LocalContext;
    css::uno::Reference<css::uno::XComponentContext> Context;
    css::uno::Reference<css::frame::XDesktop2> Desktop;
    // Set when a call found the office gone: the next Ensure starts it again.
    bool Lost = false;
};

inline OUString ToOU(const QString& s) {
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), sal_Int32(s.size()));
}

inline QString FromOU(const OUString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

#endif
