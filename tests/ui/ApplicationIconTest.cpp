#include "ui/Application.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Every window carries the program's icon, drawn for each size a desktop asks for (title bar, task
// switcher, dock) rather than scaled from one picture.
TEST(ApplicationIconTest, EveryWindowShowsTheProgramIconInEachDrawnSize)
{
    const QIcon Icon = QApplication::windowIcon();
    ASSERT_FALSE(Icon.isNull());
    const QList<QSize> Sizes = Icon.availableSizes();
    for (const int Size : {16, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(Sizes.contains(QSize(Size, Size))) << Size;
        const QPixmap Picture = Icon.pixmap(QSize(Size, Size));
        EXPECT_EQ(Picture.size(), QSize(Size, Size)) << Size;
    }
    QWidget Window;
    EXPECT_EQ(Window.windowIcon().cacheKey(), Icon.cacheKey());
}

} // namespace
