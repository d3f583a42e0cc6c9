# The headers that the program's files and the tests include most, precompiled once for each
# family of targets compiled with the same flags (target_precompile_headers ... REUSE_FROM):
# parsing Qt's and GoogleTest's headers is most of the time that a file takes to compile.
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them, which shows a file that lacks an
# include it needs.
set(LOANCALC_STD_PCH <algorithm> <chrono> <functional> <memory> <optional> <string> <string_view>
                     <utility> <vector>)
set(LOANCALC_GTEST_PCH ${LOANCALC_STD_PCH} <gtest/gtest.h>)
set(LOANCALC_QT_GUI_PCH
    ${LOANCALC_STD_PCH} <QByteArray> <QFile> <QFontMetrics> <QObject> <QPageLayout> <QPdfWriter>
    <QString> <QStringList> <QTimer>)
set(LOANCALC_QT_WIDGETS_PCH
    ${LOANCALC_QT_GUI_PCH} <QAccessible> <QApplication> <QEvent> <QLabel> <QLineEdit>
    <QPushButton> <QRadioButton> <QStyle> <QWidget>)
