/*
 * Checks PeriodoOK on a TDatePicker: a new picker passes, an empty one fails without any message,
 * an impossible date fails twice in a row with a single recorded message while Tag goes 1 then 0,
 * and a real date passes again.
 */
#include "app/telas/seletor_data_picker.h"
#include "platform/core/dialogos.h"
#include "ui/date_picker.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace ombrexa;

TEST(SeletorDatePicker, InvalidDateOfAPickerIsReportedOnce)
{
    GravadorDialogos dialogos;
    TDatePicker picker;
    EXPECT_TRUE(PeriodoOK(picker)); // a new picker shows today
    picker.Clear();
    EXPECT_FALSE(PeriodoOK(picker)); // nothing typed
    EXPECT_TRUE(dialogos.Registros().empty());
    picker.SetEditText(QStringLiteral("31/02/2025"));
    EXPECT_FALSE(PeriodoOK(picker));
    EXPECT_EQ(picker.Tag(), 1);
    EXPECT_FALSE(PeriodoOK(picker));
    EXPECT_EQ(picker.Tag(), 0);
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Data da geração inválida.")});
    picker.SetEditText(QStringLiteral("28/02/2025"));
    EXPECT_TRUE(PeriodoOK(picker));
}
