// Lead follow-up of the vehicle department (the car maker's lead programme queue) and small look-ups of the business
// twin: menu rights, a column of a supplier source and the economic-lot discount.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "integrations/campos_crm.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {

using namespace crm;

// What the lead programme is told of a contact: the proposal's state, else a lead ("FL") or a vehicle receipt
// ("RB"); empty when the contact means nothing to it.
QString TipoRemessa(TDataSet &linha)
{
    // A proposal decides alone: states 2 and 5 give "AP", 7 and 9 give "NF", 8 gives "CA", and any
    // other state gives empty even when the contact also has an interest.
    if (!linha.FieldByName(QStringLiteral("PROPOSTA"))->IsNull()) {
        const QString situacao = TextoCampo(linha, "SITUACAO_PROPOSTA");
        if (situacao == QLatin1String("2") || situacao == QLatin1String("5"))
            return QStringLiteral("AP");
        if (situacao == QLatin1String("7") || situacao == QLatin1String("9"))
            return QStringLiteral("NF");
        if (situacao == QLatin1String("8"))
            return QStringLiteral("CA");
        return QString();
    }
    if (!linha.FieldByName(QStringLiteral("INTERESSE"))->IsNull())
        return QStringLiteral("FL");
    // This is checked after the interest, so a vehicle receipt that also has an interest is sent
    // as "FL".
    if (TextoCampo(linha, "DES_CONTATO") == QLatin1String("RECEBIMENTO VEICULO"))
        return QStringLiteral("RB");
    // Without a proposal or interest, a contact is still a lead unless its origin is "E". An "E"
    // contact that is not a receipt gives empty.
    if (TextoCampo(linha, "ORIGEM") != QLatin1String("E"))
        return QStringLiteral("FL");
    return QString();
}

// A column name as the callers write it: letters, digits and underscores, never anything that could change the
// statement around it.
bool IdentificadorSimples(const QString &nome)
{
    // The name starts with a letter or underscore, then up to 30 letters, digits, underscores or
    // dollar signs. "COD_FONTE" passes; "NOME FANTASIA" fails on the space.
    static const QRegularExpression forma(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,30}$"));
    return forma.match(nome).hasMatch();
}

} // namespace

void TdmFuncoesGeraisServer::PesquisaContatosFordFacil()
{
    const int empresa = m_apl->Empresa();
    const int revenda = m_apl->Revenda();
    // Starts at midnight of the day before the processing day. A processing day D at any hour
    // gives D-1 at 00:00, so contacts or actions of the last day and more are taken.
    const QDateTime desde(DateOf(m_apl->DataProcessamento()).addDays(-1), QTime(0, 0));
    // The left joins give one row per combination of interest, proposal and action of a contact,
    // in contact and action order. The inner join keeps only contacts of departments identified
    // 'V'.
    auto contatos = AbreConsultaConexao(
        QStringLiteral("select cc.empresa, cc.revenda, cc.contato, ci.interesse, vp.proposta, vp.veiculo, "
                       "vp.pedido_ford, vp.situacao situacao_proposta, cp.providencia, cc.des_contato, cc.origem from "
                       "cac_contato cc left outer join cac_interesse ci on ci.empresa = cc.empresa and ci.revenda = "
                       "cc.revenda and ci.contato = cc.contato left outer join vei_proposta vp on vp.empresa = "
                       "cc.empresa and vp.revenda = cc.revenda and vp.contato = cc.contato left outer join "
                       "cac_providencia cp on cp.empresa = cc.empresa and cp.revenda = cc.revenda and cp.contato = "
                       "cc.contato inner join ger_departamento dp on dp.empresa = cc.empresa and dp.revenda = "
                       "cc.revenda and dp.departamento = cc.departamento where cc.empresa = ? and cc.revenda = ? and "
                       "(cc.dta_contato >= ? or cp.dta_providencia >= ?) and dp.identificacao = 'V' order by "
                       "cc.contato, cp.providencia"),
        {empresa, revenda, desde, desde});
    for (contatos->First(); !contatos->Eof(); contatos->Next()) {
        const QString tipo = TipoRemessa(*contatos);
        if (tipo.isEmpty())
            continue;
        // An invoiced or cancelled proposal means something to the car maker only with its order number.
        if ((tipo == QLatin1String("CA") || tipo == QLatin1String("NF")) &&
            TextoCampo(*contatos, "PEDIDO_FORD").isEmpty())
            continue;
        const int contato = InteiroCampo(*contatos, "CONTATO");
        const int providencia = InteiroCampo(*contatos, "PROVIDENCIA");
        auto existente = AbreConsultaConexao(QStringLiteral("select count(*) from FOR_FORD_FACIL where EMPRESA = ? and "
                                                            "REVENDA = ? and CONTATO = ? and PROVIDENCIA = ?"),
                                             {empresa, revenda, contato, providencia});
        // The count sees rows inserted earlier in this loop. Of several joined rows sharing
        // contact and action, only the first that gives a type is stored, and a second run adds
        // nothing already queued.
        if (existente->Fields(0)->AsInteger() > 0)
            continue;
        // A null interest, proposal or vehicle goes to the insert as an empty QVariant, so the
        // column is written null.
        const auto valor = [&](const char *campo) {
            TField *f = contatos->FieldByName(QString::fromLatin1(campo));
            return f->IsNull() ? QVariant() : f->Value();
        };
        // New entries start with SITUACAO 0.
        ExecutaComandoConexao(QStringLiteral("insert into FOR_FORD_FACIL (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, "
                                             "INTERESSE, PROPOSTA, VEICULO, TIPO_REMESSA, SITUACAO) values (?, ?, ?, "
                                             "?, ?, ?, ?, ?, 0)"),
                              {empresa, revenda, contato, providencia, valor("INTERESSE"), valor("PROPOSTA"),
                               valor("VEICULO"), tipo});
    }
}

bool TdmFuncoesGeraisServer::BuscaMenuLiberado(int PMenu, int PUsuario)
{
    // User 0 whose BuscaGrupo(0) is 0 sees every menu without a look-up. Anyone else needs a
    // GER_USUARIO_MENU row for this menu in the current company and branch.
    if (PUsuario == 0 && BuscaGrupo(PUsuario) == 0)
        return true;
    auto cds = AbreConsultaConexao(QStringLiteral("select count(*) from GER_USUARIO_MENU where USUARIO = ? and MENU = ? "
                                                  "and EMPRESA = ? and REVENDA = ?"),
                                   {PUsuario, PMenu, m_apl->Empresa(), m_apl->Revenda()});
    return cds->Fields(0)->AsInteger() > 0;
}

QString TdmFuncoesGeraisServer::BuscaAtributoFonteFornecedora(int Fonte, const QString &Atributo,
                                                              TMessageCallback *cbPfMensagem, bool ExibirMsgErro)
{
    try {
        // A column name cannot be a bound parameter, so the name is checked here before it is
        // upper-cased into the statement. Only the source number is bound.
        if (!IdentificadorSimples(Atributo))
            throw EConvertError(QStringLiteral("Nome de campo inválido."));
        auto cds = AbreConsultaConexao(QStringLiteral(" SELECT %1 FROM FAT_FONTE  WHERE FONTE = ?").arg(Atributo.toUpper()),
                                       {Fonte});
        // A source without a row gives an empty string.
        return cds->IsEmpty() ? QString() : cds->Fields(0)->AsString();
    } catch (const Exception &) {
        // A bad name and a failed query both land here. The numbered message is sent only when
        // asked, and the caller gets an empty string either way.
        if (ExibirMsgErro)
            Envia(cbPfMensagem, QStringLiteral("mtError#$#[Erro 2369] Não foi possível obter o campo [%1] da fonte "
                                               "fornecedora [%2].")
                                    .arg(Atributo)
                                    .arg(Fonte));
        return QString();
    }
}

double TdmFuncoesGeraisServer::DescontoLoteEconomico(int cod_item, int num_lote)
{
    // Only lots 1 to 5 have a discount column. Any other number answers 0 without a query.
    if (num_lote < 1 || num_lote > 5)
        return 0;
    // num_lote picks the column: 3 reads PLE.DESCONTO_3, the discount of the economic lot linked
    // to the item in the current company.
    auto cds = AbreConsultaConexao(QStringLiteral("select PLE.DESCONTO_%1 from PEC_ITEM_ESTOQUE PIE inner join "
                                                  "PEC_LOTE_ECONOMICO PLE on (PIE.EMPRESA = PLE.EMPRESA) AND "
                                                  "(PIE.LOTE_ECONOMICO = PLE.COD_LOTE) where PIE.EMPRESA = ? and "
                                                  "PIE.ITEM_ESTOQUE = ?")
                                       .arg(num_lote),
                                   {m_apl->Empresa(), cod_item});
    // An item without a stock row or lot answers 0.
    return cds->IsEmpty() ? 0 : cds->Fields(0)->AsFloat();
}

// Forwarders of the client module ------------------------------------------------------------------------------

void TdmFuncoesGerais::PesquisaContatosFordFacil()
{
    // Each client method below runs the server module's method of the same name and passes its
    // answer back.
    Servidor()->PesquisaContatosFordFacil();
}

bool TdmFuncoesGerais::BuscaMenuLiberado(int PMenu, int PUsuario)
{
    return Servidor()->BuscaMenuLiberado(PMenu, PUsuario);
}

QString TdmFuncoesGerais::BuscaAtributoFonteFornecedora(double Fonte, const QString &Atributo, bool ExibirMsgErro)
{
    // The source number is truncated to int (12.9 becomes 12). The module's message callback is
    // handed over for the error message.
    return Servidor()->BuscaAtributoFonteFornecedora(static_cast<int>(Fonte), Atributo, cbMensagem, ExibirMsgErro);
}

double TdmFuncoesGerais::DescontoLoteEconomico(int cod_item, int num_lote)
{
    return Servidor()->DescontoLoteEconomico(cod_item, num_lote);
}

} // namespace ombrexa
