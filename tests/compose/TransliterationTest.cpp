#include "compose/Transliteration.h"

#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(TransliterationTest, EveryLetterHasItsLatinStringAndOtherCharactersPassThrough)
{
    const struct
    {
        QString Text;
        QString Expected;
    } Cases[] = {
        {u"Съешь щей, Ёжик!"_s, u"S'esh' shchey, Yozhik!"_s},
        {u"абвгдеёжзийклмнопрстуфхцчшщьыъэюя"_s, u"abvgdeyozhziyklmnoprstufkhtschshshch'y'eyuya"_s},
        {u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ"_s, u"ABVGDEYoZhZIYKLMNOPRSTUFKhTsChShShch'Y'EYuYa"_s},
        {u"ЩУКА"_s, u"ShchUKA"_s}, // a capital gives a capital followed by lower-case letters
        {u"Київ, єдність, ґанок"_s, u"Kiїv, єdnіst', ґanok"_s}, // Ukrainian і, ї, є, ґ are not in the table
        {u"Hello, 123 {~`} \r\n\t"_s, u"Hello, 123 {~`} \r\n\t"_s},
        {QString(), QString()},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        EXPECT_EQ(Transliterate(Case.Text), Case.Expected);
    }
}
