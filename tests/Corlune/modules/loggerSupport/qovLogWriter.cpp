// Starts the file logger as the programs do and writes what it is told:
//   --level <text>        store "loggerLevel" first
//   --disable             store "loggerEnabled" = "0" first
//   --collect <L:text>    a line logged before the logger starts
//   --line <L:text>       a line logged after it started
//   --fill <bytes>        that many bytes of debug lines after start
//   --twice               start the logger a second time
//   --qt-warning <text>   a Qt warning after start

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>

#include <string>

namespace {

void logLetterLine(const QString& lineSpec, bool beforeStart)
{
    const char letter = lineSpec.isEmpty() ? 'I' : lineSpec.at(0).toLatin1();
    const std::string text = lineSpec.mid(2).toStdString();
    if (beforeStart)
        QOV_ztnv7::collectLogInfo(letter, text);
    else
        QOV_LOG(letter, text);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    const auto valueAfter = [&](int& i) { return i + 1 < args.size() ? args.at(++i) : QString(); };
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--level"))
            QOV_ztnv7::CSettings().setValue(QStringLiteral("loggerLevel"), valueAfter(i));
        else if (args.at(i) == QLatin1String("--disable"))
            QOV_ztnv7::setLoggerEnabled(false);
        else if (args.at(i) == QLatin1String("--collect"))
            logLetterLine(valueAfter(i), true);
    }

    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    QOV_ztnv7::initLogger(QStringLiteral("ztnv7"), QOV_ztnv7::LoggerType::File);

    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--line")) {
            logLetterLine(valueAfter(i), false);
        } else if (args.at(i) == QLatin1String("--fill")) {
            const long long bytes = valueAfter(i).toLongLong();
            const std::string filler(200, 'x');
            for (long long written = 0; written < bytes; written += 260)
                LOG_D(filler);
        } else if (args.at(i) == QLatin1String("--twice")) {
            QOV_ztnv7::initLogger(QStringLiteral("ztnv7"), QOV_ztnv7::LoggerType::File);
        } else if (args.at(i) == QLatin1String("--qt-warning")) {
            qWarning().noquote() << valueAfter(i);
        }
    }
    return 0;
}
