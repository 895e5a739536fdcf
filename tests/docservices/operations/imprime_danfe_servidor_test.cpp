/*
 * Checks that preparing a DANFE print for a branch forces the integration type to tiKestor,
 * returns the branch's stored logo and leaves the watermark empty. SetUp seeds a schema version
 * row and a GER_REVENDA row for company 1, branch 2, before Inicia, so any other branch number has
 * no row.
 */
#include "data/dm_funcoes_gerais.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class CriaImprimeDanfeTest : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, LOGOMARCA, USAR_4DECIMAIS_PECAS) "
            "values (1, 2, 'Filial', 'logo da filial', 'S');"));
        ASSERT_TRUE(Inicia().ok);
    }
};

TEST_F(CriaImprimeDanfeTest, AnswersKestorTheBranchLogoAndNoWatermark)
{
    const struct {
        int revenda;
        const char *logo;
    } casos[] = {{2, "logo da filial"}, {3, ""}};
    for (const auto &c : casos) {
        TTipoIntegracaoNFe tipo = TTipoIntegracaoNFe::tiTolvVorn;
        QString logo = QStringLiteral("antes"), marca = QStringLiteral("antes");
        dmFuncoesGerais->CriaImprimeDanfe(1, c.revenda, QStringLiteral("chave"), tipo, logo, marca, true);
        EXPECT_EQ(tipo, TTipoIntegracaoNFe::tiKestor) << c.revenda;
        EXPECT_EQ(logo.toStdString(), c.logo) << c.revenda;
        EXPECT_TRUE(marca.isEmpty()) << c.revenda;
    }
}

} // namespace
