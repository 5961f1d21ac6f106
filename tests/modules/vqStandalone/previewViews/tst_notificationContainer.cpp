/*
 * Checks a bar that holds one widget at a time and owns it: replacing it, setting null or closing
 * the bar deletes it. The tests see the deletion through QPointer, which turns null when its
 * object is destroyed. An empty bar reports type -1, a value setWidget() also accepts for a real
 * widget.
 */
#include <logCapture.h>
#include <previewViews/NotificationContainerWidget.h>
#include <qovTestSupport.h>

#include <QLabel>
#include <QPointer>

class TestNotificationContainer : public QObject
{
    Q_OBJECT
    QovTest::CLogCapture m_log{QStringLiteral("tst_notificationContainer")};

private slots:
    void initTestCase() { m_log.start(); }

    void secondWidgetReplacesTheFirst()
    {
        NotificationContainerWidget bar;
        QPointer<QLabel> first = new QLabel(QStringLiteral("Apply automatic corrections?"));
        first->resize(200, 40);
        bar.setWidget(first, -1);
        QCOMPARE(bar.widget(), first.data());
        QCOMPARE(bar.widgetType(), -1);
        // The bar is 16 higher than its widget: 40 gives 56 here, and 24 gives 40 below.
        QCOMPARE(bar.height(), 56);
        QPointer<QLabel> second = new QLabel(QStringLiteral("Downloading"));
        second->resize(200, 24);
        bar.setWidget(second, 2);
        // No event loop has run since setWidget(), so the old widget must be deleted at once;
        // deleteLater() would fail here.
        QVERIFY(first.isNull());
        QCOMPARE(bar.widget(), second.data());
        QCOMPARE(bar.widgetType(), 2);
        QCOMPARE(bar.height(), 40);
    }

    void nullWidgetEmptiesTheBar()
    {
        NotificationContainerWidget bar;
        QPointer<QLabel> shown = new QLabel;
        bar.setWidget(shown, 1);
        m_log.newLines();
        bar.setWidget(nullptr, 1);
        QVERIFY(shown.isNull());
        QVERIFY(!bar.widget());
        QCOMPARE(bar.widgetType(), -1);
        QCOMPARE(m_log.countNew(QStringLiteral("notification bar")), 1);
    }

    void closeDeletesAndHides_data()
    {
        QTest::addColumn<bool>("withWidget");
        QTest::addRow("showing a widget") << true;
        QTest::addRow("empty") << false;
    }
    void closeDeletesAndHides()
    {
        QFETCH(bool, withWidget);
        NotificationContainerWidget bar;
        QPointer<QLabel> shown = withWidget ? new QLabel : nullptr;
        if (withWidget) {
            bar.setWidget(shown, 2);
        }
        bar.show();
        bar.closeWidget();
        // In the empty row this pointer was null from the start; that row is about hiding a bar
        // without a widget.
        QVERIFY(shown.isNull());
        QVERIFY(bar.isHidden());
        QCOMPARE(bar.widgetType(), -1);
    }

    void paintsItsDarkGround()
    {
        NotificationContainerWidget bar;
        bar.resize(300, 30);
        QCOMPARE(QColor(bar.grab().toImage().pixel(150, 15)), QColor(3, 3, 3));
    }
};

QOV_TEST_MAIN(TestNotificationContainer)
#include "tst_notificationContainer.moc"
