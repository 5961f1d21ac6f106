/*
 * Steps and measurements shared by tests that drive the program's window: starting and stopping
 * the session, gathering fault lines from the captured log, and reading pictures and film strip
 * tiles. CWindowRoad::start() comes first, since unfoldedPanel() and addMask() work on the
 * session's window, and addMask() clicks in the settings panel that unfoldedPanel() brings up. The
 * free functions keep no state of their own.
 */
#include "windowRoad.h"

#include <luminosityMask/LuminosityWidget.h>
#include <vqCorrection/CorrectionHost.h>

#include <QGraphicsView>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace WindowRoad {

CWindowRoad::CWindowRoad(const QString& testName)
    : m_log(testName)
{
}

bool CWindowRoad::start()
{
    // The log runs before the session, so that lines written while the window comes up reach
    // faultLines() too.
    m_log.start();
    QovTest::CProgramSession::startLook();
    session.start();
    return photos.isValid();
}

void CWindowRoad::stop()
{
    session.stop();
}

QStringList CWindowRoad::faultLines() const
{
    QStringList faults;
    const QStringList lines = m_log.text().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The first mark is matched in any case, the second in capitals only.
        if (line.contains(QLatin1String("Bug!!!"), Qt::CaseInsensitive) || line.contains(QLatin1String("ASSERT")))
            faults << line;
    }
    return faults;
}

CSettingsWidget* CWindowRoad::unfoldedPanel()
{
    if (!session.open(QovTest::CProgramSession::photoPath(QovTest::CProgramSession::kSmallPhoto)))
        return nullptr;
    session.window->switchToSettingsTab();
    QovTest::unfoldPalettes(*session.window->settingsWidget());
    session.settle();
    return session.window->settingsWidget();
}

QScopeGuard<std::function<void()>> CWindowRoad::addMask()
{
    CSettingsWidget& panel = *session.window->settingsWidget();
    session.afterOf([&] { QTest::mouseClick(panel.luminosityWidget()->addButton(), Qt::LeftButton); });
    // The guard refers to the panel, so it has to run while the session's window still stands.
    return QScopeGuard<std::function<void()>>([&panel] { panel.luminosityWidget()->clear(); });
}

QRect drawnArea(const QImage& shot)
{
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The brightest channel decides: 70 is still ground, 71 counts. Each such pixel widens
            // the one rectangle; a picture without any gives a null QRect.
            if (std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) > 70)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

int colourDistance(const QColor& a, const QColor& b)
{
    // Alpha plays no part. (10, 20, 30) and (13, 18, 30) are 3 + 2 + 0 = 5 apart, black and white
    // 765.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QModelIndex unselectedTile(const FilmWidget& strip, int fromRow)
{
    const QAbstractItemModel* model = strip.filmView()->model();
    const QString selected = strip.getSelectedPresetId();
    for (int row = fromRow; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (!index.data(FilmRoles::kHeaderMarker).isValid() && index.data(FilmRoles::kId).toString() != selected)
            return index;
    }
    // An invalid index means that no such tile is left.
    return QModelIndex();
}

bool closeToolWithEscape(CMainWindow& window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    for (const char* name : {"graphicsViewSingle", "graphicsViewDoubledAfter"}) {
        auto* view = window.findChild<QGraphicsView*>(QLatin1String(name));
        if (view && view->isVisible()) {
            QTest::keyClick(view->viewport(), Qt::Key_Escape);
            break;
        }
    }
    // False when a correction is still current after QTest's default wait.
    return QTest::qWaitFor([] { return CorrectionHost::instance().currentCorrectionUuid().isNull(); });
}

} // namespace WindowRoad
