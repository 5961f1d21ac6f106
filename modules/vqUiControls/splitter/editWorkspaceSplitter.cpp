#include "editWorkspaceSplitter.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// A scalable image reports no size through QIcon, and the grip is painted in
// a band as high as the largest size: such an image comes at its own size.
QIcon loadIcon(const QString& path)
{
    QIcon icon(path);
    if (!icon.isNull() && icon.availableSizes().isEmpty())
        icon = QIcon(QPixmap(path));
    return icon;
}

// A handle that paints its grip image centred over the plain handle.
class CEditWorkspaceSplitterHandle : public QSplitterHandle
{
public:
    CEditWorkspaceSplitterHandle(Qt::Orientation orientation, QSplitter* splitter)
        : QSplitterHandle(orientation, splitter)
    {
    }

    void setIcon(const QString& path)
    {
        if (path.isEmpty())
            return;
        auto cached = m_iconCache.find(path);
        if (cached == m_iconCache.end())
            cached = m_iconCache.insert(path, loadIcon(path));
        m_icon = cached.value();
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QSplitterHandle::paintEvent(event);
        if (m_icon.isNull())
            return;
        const int bandHeight = QOV_ztnv7::sizeOfIcon(m_icon).height();
        const int top = rect().center().y() - bandHeight / 2;
        QPainter painter(this);
        QOV_ztnv7::paintIcon(&painter, m_icon, QRect(0, top, width(), bandHeight), Qt::KeepAspectRatio);
    }

private:
    QIcon m_icon;
    QHash<QString, QIcon> m_iconCache;
};

int otherSectionWidth(int sections, int total, int handleWidth, int lastWidth)
{
    const double rest = double(total - (sections - 1) * handleWidth - lastWidth) / (sections - 1);
    return int(std::round(rest));
}

} // namespace

CEditWorkspaceSplitter::CEditWorkspaceSplitter(QWidget* parent)
    : QSplitter(parent)
{
}

CEditWorkspaceSplitter::~CEditWorkspaceSplitter() = default;

QSplitterHandle* CEditWorkspaceSplitter::createHandle()
{
    return new CEditWorkspaceSplitterHandle(orientation(), this);
}

void CEditWorkspaceSplitter::setIcon(const QString& path)
{
    // Handle 0 stands before the first section and is never shown.
    for (int i = 1; i < count(); ++i) {
        if (auto* grip = dynamic_cast<CEditWorkspaceSplitterHandle*>(handle(i)))
            grip->setIcon(path);
    }
}

QList<int> CEditWorkspaceSplitter::sizesForLastSection(int sections, int total, int handleWidth, int lastWidth)
{
    if (sections <= 0)
        return {};
    QList<int> sizes(sections - 1, sections > 1 ? otherSectionWidth(sections, total, handleWidth, lastWidth) : 0);
    sizes.append(lastWidth);
    return sizes;
}

void CEditWorkspaceSplitter::resizeLastSection(int width)
{
    const int sections = count();
    ASSERT_X_RETURN(sections > 0, "The splitter has no section");
    if (sections > 1) {
        const int handles = handleWidth();
        int other = otherSectionWidth(sections, this->width(), handles, width);
        if (other < 1) {
            // Not laid out yet: let a pending resize or layout take effect first.
            QCoreApplication::sendPostedEvents(this, 0);
            other = otherSectionWidth(sections, this->width(), handles, width);
        }
        if (other < 1)
            other = otherSectionWidth(sections, window()->width(), handles, width);
        ASSERT_X(other >= 1, "The other sections get no positive width");
        QList<int> sizes(sections - 1, other);
        sizes.append(width);
        setSizes(sizes);
        return;
    }
    setSizes({width});
}
