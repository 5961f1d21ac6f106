/*
 * Checks that qualifiedFunctionName() cuts a full function signature, in the style of GCC's
 * __PRETTY_FUNCTION__, down to the scoped name. names_data() fills a table of signatures and
 * expected names, and Qt Test runs names() once for each row, so another signature form needs just
 * another row.
 */
#include <qovTestSupport.h>

#include <loggerSupport/loggerInterface.h>

#include <QCoreApplication>

class CQualifiedFunctionNameTest : public QObject
{
    Q_OBJECT
private slots:
    // Log lines name the function without return type, arguments or qualifiers.
    void names_data()
    {
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("static member")
            << "static void QOV_ztnv7::CSettings::setTemporarySettings(QOV_ztnv7::CTemporarySettings&)"
            << "QOV_ztnv7::CSettings::setTemporarySettings";
        QTest::newRow("constructor") << "QOV_ztnv7::CSettings::CSettings(QObject*, bool)"
                                     << "QOV_ztnv7::CSettings::CSettings";
        QTest::newRow("free function") << "void QOV_ztnv7::initLogger(const QString&, QOV_ztnv7::LoggerType)"
                                       << "QOV_ztnv7::initLogger";
        // The return type has spaces and a comma inside its angle brackets, so the name does not
        // start after the first space.
        QTest::newRow("const member, template return") << "std::vector<std::pair<int, int> > ns::C::pairs() const"
                                                       << "ns::C::pairs";
        QTest::newRow("template class") << "bool ns::T<A, B>::run(int) [with A = int; B = char]"
                                        << "ns::T<A, B>::run";
        // The first pair of parentheses belongs to the name; cutting at the first one would leave
        // "ns::F::operator".
        QTest::newRow("call operator") << "void ns::F::operator()(int)"
                                       << "ns::F::operator()";
        QTest::newRow("lambda") << "ns::f(int)::<lambda(const QString&)>"
                                << "ns::f::<lambda>";
        QTest::newRow("plain") << "int main(int, char**)"
                               << "main";
    }
    void names()
    {
        QFETCH(QString, pretty);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(QOV_ztnv7::qualifiedFunctionName(pretty.toUtf8().constData())), expected);
    }
};

QOV_TEST_GUILESS_MAIN(CQualifiedFunctionNameTest)
#include "tst_qualifiedFunctionName.moc"
