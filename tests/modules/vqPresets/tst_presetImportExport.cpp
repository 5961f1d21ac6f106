#include <qovTestSupport.h>
class X : public QObject { Q_OBJECT };
QOV_TEST_GUILESS_MAIN(X)
#include "tst_presetImportExport.moc"
