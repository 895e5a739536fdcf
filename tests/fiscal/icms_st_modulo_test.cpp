/*
 * Checks that the ICMS ST entry points of the general server module and of its business-side
 * counterpart agree with the free function CalculaValorICMSRetido from util/icms_st.h. The
 * own-operation test compares both modules with fixed hand-computed numbers. The general test gets
 * its expected values from the free function, called with an explicit branch state. The module
 * entry points must take that state from the application settings instead.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "tests/fiscal/apoio_fiscal.h"
#include "util/icms_st.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class IcmsStModuloTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        IniciaModulos();
    }
};

TEST_F(IcmsStModuloTest, OwnOperationEntryPointOfTwinAndClient)
{
    double base = 0, st = 0, propria = 0;
    // With amounts of 100, a 50 that raises the base by half, and an 18 % rate: own ICMS is 18,
    // the ST base is 150, and ST is 0.18 x 150 = 27 less 18 = 9.
    dmFuncoesGeraisServer->CalculaValorICMSRetidoOP(1, 100, 100, 50, 18, base, st, propria);
    EXPECT_DOUBLE_EQ(propria, 18);
    EXPECT_DOUBLE_EQ(base, 150);
    EXPECT_DOUBLE_EQ(st, 9);
    base = st = propria = 0;
    dmFuncoesGerais->CalculaValorICMSRetidoOP(1, 100, 100, 50, 18, base, st, propria);
    EXPECT_DOUBLE_EQ(st, 9);
}

// A free-trade-zone sale: the branch's state (Paraná or not) changes the result, so it must be the settings'.
TEST_F(IcmsStModuloTest, GeneralEntryPointAddsTheBranchState)
{
    struct Saida {
        double base = 0, st = 0, propria = 0, fcp = 0;
    };
    // The last argument is the branch state, which both module entry points leave out.
    const auto direto = [](const QString &uf) {
        Saida s;
        CalculaValorICMSRetido(QStringLiteral("V"), 1, 10, 40, 0, 100, 12, 18, 12, s.base, s.st, s.propria, s.fcp,
                               QStringLiteral("S"), 100, 0, false, QStringLiteral("N"), 0, QString(), 0, 0, false,
                               QStringLiteral("N"), false, 0, 0, QStringLiteral("N"), uf);
        return s;
    };
    const Saida pr = direto(QStringLiteral("PR")), sp = direto(QStringLiteral("SP"));
    // If PR and SP gave the same ST, the comparison below could not show whether the state was
    // taken from the settings.
    ASSERT_NE(pr.st, sp.st);
    for (const char *uf : {"PR", "SP"}) {
        SCOPED_TRACE(uf);
        // Only the application's branch state changes between passes. Base, ST and own ICMS from
        // both modules must equal the direct call for that state.
        apl.SetUFRevenda(QLatin1String(uf));
        const Saida esperado = direto(QLatin1String(uf));
        Saida servidor, cliente;
        dmFuncoesGeraisServer->CalculaValorICMSRetido(
            QStringLiteral("V"), 1, 10, 40, 0, 100, 12, 18, 12, servidor.base, servidor.st, servidor.propria,
            servidor.fcp, QStringLiteral("S"), 100, 0, false, QStringLiteral("N"), 0, QString(), 0, 0, false,
            QStringLiteral("N"), false, 0, 0, QStringLiteral("N"));
        dmFuncoesGerais->CalculaValorICMSRetido(QStringLiteral("V"), 1, 10, 40, 0, 100, 12, 18, 12, cliente.base,
                                                cliente.st, cliente.propria, cliente.fcp, QStringLiteral("S"), 100, 0,
                                                false, QStringLiteral("N"), 0, QString(), 0, 0, false,
                                                QStringLiteral("N"), false, 0, 0, QStringLiteral("N"));
        for (const Saida *s : {&servidor, &cliente}) {
            EXPECT_DOUBLE_EQ(s->base, esperado.base);
            EXPECT_DOUBLE_EQ(s->st, esperado.st);
            EXPECT_DOUBLE_EQ(s->propria, esperado.propria);
        }
    }
}

} // namespace
