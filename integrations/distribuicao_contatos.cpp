// Bulk contacts (a campaign, a revision call list, any picked customers) spread over the salespeople and, with the
// branch's daily limit, over the coming working days.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/mensagem_callback.h"
#include "data/ponte_dll.h"
#include "data/vinculo_modulos.h"
#include "integrations/campos_crm.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QRegularExpression>

namespace ombrexa {

namespace {

// Loads a data packet into a new client dataset and leaves the cursor on its first row; the caller
// owns the returned dataset.
std::unique_ptr<TClientDataSet> Abre(const TPacoteDados &pacote)
{
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetData(pacote);
    cds->First();
    return cds;
}

// A column of the row that may be missing from the packet; null and missing read as semValor.
int InteiroOpcional(TDataSet &ds, const char *campo, int semValor)
{
    // FindField gives null when the packet has no such column, so a missing column and a null
    // value both fall back to semValor instead of raising.
    TField *f = ds.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsInteger() : semValor;
}

// The branch's working days over the 120 days from the first contact day, the days a salesperson's daily limit
// may push a contact to.
std::unique_ptr<TClientDataSet> CalendarioContatos(int empresa, int revenda, const QDate &inicio)
{
    // The query covers the inclusive range from inicio to 120 days later, sorted by date, so the
    // calendar is walked in order.
    auto dias = AbreConsultaConexao(QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where EMPRESA = ? and "
                                                   "REVENDA = ? and TIPO_DA_DATA = 'N' and DTA_CALENDARIO between ? "
                                                   "and ? order by DTA_CALENDARIO"),
                                    {empresa, revenda, inicio, inicio.addDays(120)});
    // Rows are copied into a local dataset rather than the query result, so the calendar can carry
    // its own index on DTA_CALENDARIO.
    auto calendario = std::make_unique<TClientDataSet>();
    calendario->DefineCampos({{QStringLiteral("DTA_CALENDARIO"), TFieldType::ftDateTime, 0}});
    calendario->CreateDataSet();
    calendario->AddIndex(QStringLiteral("IDX_DATA"), QStringLiteral("DTA_CALENDARIO"), true);
    for (dias->First(); !dias->Eof(); dias->Next()) {
        calendario->Append();
        // Only the date part is kept, with the time set to midnight, so each entry stands for a
        // whole day.
        calendario->Fields(0)->SetAsDateTime(QDateTime(dias->Fields(0)->AsDateTime().date(), QTime(0, 0)));
        calendario->Post();
    }
    return calendario;
}

// Pending repair contact to attach to the new contact; -1 in each field means there is none.
struct TReparoPendente {
    int contato = -1, empresa = -1, revenda = -1;
};

} // namespace

void TdmGeralServer::DistribuiContatos(const TPacoteDados &pClientes, const TPacoteDados &pcdsVenCliente,
                                       const TPacoteDados &pVeiculos, const QString &psLcOrigem,
                                       const QString & /*psLcChassi*/, const QString &pedtSelCampanha,
                                       const QString &plstVendedorCampanha, const QString & /*psLcDescricao*/,
                                       const QString &pDestino, const QString &pedtSelVendedorCampanha,
                                       const QString &pedtDescricaoContatoGerado, int piLcTipoRevisaoServico,
                                       int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
                                       int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                                       bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                                       const QString &pDataInicialContato, TTipoEncaminhamento pTipoEncaminhamento,
                                       TPrioridadeEncaminhamento pPrioridadeEncaminhamento,
                                       const QString &ListaDepartamentos, TMessageCallback *cbPfMensagem)
{
    const int empresa = m_apl->Empresa();
    const int revenda = m_apl->Revenda();
    auto parametro = AbreConsultaConexao(QStringLiteral("select UTILIZAR_NRO_CONTATOS from CAC_PARAMETRO where EMPRESA "
                                                        "= ? and REVENDA = ?"),
                                         {empresa, revenda});
    // The daily limit is on only when the branch has a parameter row and its first column,
    // trimmed, is exactly "S"; a missing row turns it off.
    const bool limiteDiario = !parametro->IsEmpty() && parametro->Fields(0)->AsString().trimmed() == QLatin1String("S");
    // An empty or blank start text makes the first contact day the processing date; otherwise the
    // text is parsed and its time dropped.
    const QDate primeiroDia = pDataInicialContato.trimmed().isEmpty() ? DateOf(m_apl->DataProcessamento())
                                                                      : DateOf(DataHoraDeTexto(pDataInicialContato));
    // Stays null when there is no daily limit; it is only dereferenced inside the limiteDiario
    // branch below.
    std::unique_ptr<TClientDataSet> calendario;
    if (limiteDiario)
        calendario = CalendarioContatos(empresa, revenda, primeiroDia);

    auto clientes = Abre(pClientes);
    auto veiculos = Abre(pVeiculos);
    auto venCliente = Abre(pcdsVenCliente);
    // Indexes the customer–salesperson links on their full key before the dataset goes to
    // VendedorDoCliente.
    venCliente->AddIndex(QStringLiteral("IDX_CHAVE"), QStringLiteral("EMPRESA;REVENDA;VENDEDOR;CLIENTE"), false);
    QStringList rodizio;
    // Splits on runs of CR and LF, then trims and drops blank lines. For example, "12\r\n\r\n 7
    // \n" becomes the rotation ["12", "7"].
    for (const QString &linha : plstVendedorCampanha.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!linha.trimmed().isEmpty())
            rodizio << linha.trimmed();
    qsizetype indice = 0;
    // Steps the rotation and wraps at the end: with 3 salespeople and indice 2, the next is 0. It
    // is called only after a write succeeds, whether or not that contact's salesperson came from
    // the list.
    const auto avancaRodizio = [&] {
        if (!rodizio.isEmpty())
            indice = (indice + 1) % rodizio.size();
    };
    const QString origem = psLcOrigem.trimmed();
    const bool revisao = origem == QLatin1String("R");
    const bool comCampanha = !pedtSelCampanha.trimmed().isEmpty();
    const QString destino = pDestino.trimmed();
    // When the customers packet has a CONTATO column, chassis and repair data come from the
    // customer row. Otherwise they come from the first vehicle row of the same customer.
    const bool clientesTrazemContato = clientes->FindField(QStringLiteral("CONTATO")) != nullptr;

    for (clientes->First(); !clientes->Eof(); clientes->Next()) {
        const int cliente = clientes->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
        // For revision calls the revision type is read from each customer row, with 0 when
        // missing. Every other origin uses the single type passed in.
        const int tipoRevisao =
            revisao ? InteiroOpcional(*clientes, "TIPO_REVISAO_SERVICO", 0) : piLcTipoRevisaoServico;

        QString chassi;
        TReparoPendente reparo;
        if (clientesTrazemContato) {
            chassi = clientes->FieldByName(QStringLiteral("CHASSI"))->AsString();
            reparo = {InteiroOpcional(*clientes, "CONTATO", -1), InteiroOpcional(*clientes, "EMPRESA_ORIGEM", -1),
                      InteiroOpcional(*clientes, "REVENDA_ORIGEM", -1)};
        } else if (veiculos->Locate(QStringLiteral("CLIENTE"), {cliente})) {
            chassi = veiculos->FieldByName(QStringLiteral("CHASSI"))->AsString();
            // A repair is attached only when the vehicle's pending repair contact is positive.
            if (InteiroOpcional(*veiculos, "CONTATO_REPARO_PEND", 0) > 0)
                reparo = {InteiroOpcional(*veiculos, "CONTATO_REPARO_PEND", -1),
                          InteiroOpcional(*veiculos, "EMPRESA", -1), InteiroOpcional(*veiculos, "REVENDA", -1)};
        }

        // With the check on, a customer is skipped when a matching contact already exists.
        if (pckbVerificarContatoAberto) {
            QString sql = QStringLiteral("select count(*) from CAC_CONTATO where EMPRESA = ? and REVENDA = ? and "
                                         "CLIENTE = ? and ORIGEM = ?");
            QVariantList valores{empresa, revenda, cliente, origem};
            // Revision contacts match on revision type and chassis regardless of situation. Others
            // match only contacts in situation 'A' with the same type, subtype, form and traffic
            // origin.
            if (revisao) {
                sql += QStringLiteral(" and TIPO_REVISAO_SERVICO = ? and CHASSI = ?");
                valores << tipoRevisao << chassi;
            } else {
                sql += QStringLiteral(" and SITUACAO = 'A' and TIPO_CONTATO = ? and SUB_TIPO_CONTATO = ? and "
                                      "FORMA_CONTATO = ? and ORIGEM_TRAFEGO = ?");
                valores << piLcTipoContato << piLcSubTipoContato << piLcFormaContato << piLcOrigemTrafego;
            }
            if (AbreConsultaConexao(sql, valores)->Fields(0)->AsInteger() > 0)
                continue;
        }

        const int vendedorProprio =
            VendedorDoCliente(cliente, pedtSelVendedorCampanha, ListaDepartamentos, pPrioridadeEncaminhamento,
                              pTipoEncaminhamento, *venCliente, pckbEncaminharUltimoUsuario);
        int vendedor = vendedorProprio;
        // A result below 1 means the customer has no salesperson of his own, so the next one in
        // the rotation takes the contact.
        if (vendedor < 1) {
            if (rodizio.isEmpty()) {
                // The customer is skipped with a warning and the rotation does not move.
                crm::Envia(cbPfMensagem, QStringLiteral("mtWarning#$#Cliente %1 sem vendedor para receber o contato: "
                                                       "informe os vendedores da distribuição.")
                                            .arg(cliente));
                continue;
            }
            // toInt returns 0 for a line that is not a number, so such a line yields salesperson
            // 0.
            vendedor = rodizio.at(indice).toInt();
        }

        // Defaults to the start date text as given, which may be empty. With the daily limit on, a
        // positive day from ContaContatosVendedor replaces it.
        QString dataContato = pDataInicialContato;
        if (limiteDiario) {
            const TDateTime dia = ContaContatosVendedor(vendedor, *calendario, ToDateTime(primeiroDia));
            if (dia > 0)
                dataContato = TextoDataHora(dia);
        }

        // Captures this customer's chassis, revision type, repair and contact date, so each write
        // below differs only in branch, campaign, salesperson, description and origin.
        const auto grava = [&](int e, int r, int campanha, int vendedorContato, const QString &descricao,
                               const QString &origemContato) {
            GravaContatoCampanha(e, r, cliente, campanha, vendedorContato, cbPfMensagem, descricao, origemContato,
                                 tipoRevisao, chassi, piLcTipoContato, piLcSubTipoContato, piLcAno, piLcMes,
                                 piLcFormaContato, piLcOrigemTrafego, 0, QString(), dataContato, reparo.contato,
                                 reparo.empresa, reparo.revenda);
        };
        try {
            if (comCampanha) {
                // Destination "A" gives the contact to the chosen salesperson, "M" to the
                // logged-in user's salesperson, and "T" does both, writing two contacts. Only the
                // first of those moves the rotation.
                if (destino == QLatin1String("A") || destino == QLatin1String("T")) {
                    grava(empresa, revenda, pCampanha, vendedor, QString(), QString());
                    avancaRodizio();
                }
                if (destino == QLatin1String("M") || destino == QLatin1String("T"))
                    grava(empresa, revenda, pCampanha, m_apl->VendedorUsuario(), QString(), QString());
                // Campaign contacts never reach the non-campaign path, and they are written with
                // an empty description and origin. Any other destination writes nothing.
                continue;
            }
            QString descricao = pedtDescricaoContatoGerado;
            // The revision type's description is appended to the user's text.
            if (revisao)
                descricao += DescricaoRevisaoServico(tipoRevisao);
            int e = empresa, r = revenda;
            // These columns are read with 0 as the default here, unlike the -1 used for the repair
            // data above, so a missing origin never redirects the contact.
            const int empresaOrigem = InteiroOpcional(*clientes, "EMPRESA_ORIGEM", 0);
            const int revendaOrigem = InteiroOpcional(*clientes, "REVENDA_ORIGEM", 0);
            // A revision call of another branch's customer goes back to that branch unless he has his own
            // salesperson here.
            if (revisao && tipoRevisao > 0 && empresaOrigem > 0 && revendaOrigem > 0 && vendedorProprio == 0) {
                e = empresaOrigem;
                r = revendaOrigem;
            }
            // Campaign 0 marks a contact outside any campaign.
            grava(e, r, 0, vendedor, descricao, origem);
            avancaRodizio();
        } catch (const EAbortaSilencioso &) {
            // GravaContatoCampanha already told the user why; the next customer goes on.
        }
    }
}

// Client-side entry point that turns the start date into dd/MM/yyyy text and hands everything,
// together with its message callback, to the server implementation above.
void TdmGeral::DistribuiContatos(const TPacoteDados &pClientes, const TPacoteDados &pcdsVenCliente,
                                 const TPacoteDados &pVeiculos, const QString &psLcOrigem, const QString &psLcChassi,
                                 const QString &pedtSelCampanha, const QString &plstVendedorCampanha,
                                 const QString &psLcDescricao, const QString &pDestino,
                                 const QString &pedtSelVendedorCampanha, const QString &pedtDescricaoContatoGerado,
                                 int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato,
                                 int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                                 bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                                 TDateTime pDataInicialContato, TTipoEncaminhamento pTipoEncaminhamento,
                                 TPrioridadeEncaminhamento pPrioridadeEncaminhamento,
                                 const QString &ListaDepartamentos)
{
    // A start date of 0 or less becomes empty text, which the server reads as "use the processing
    // date".
    const QString data = pDataInicialContato > 0
                             ? DateOf(pDataInicialContato).toString(QStringLiteral("dd/MM/yyyy"))
                             : QString();
    Servidor()->DistribuiContatos(pClientes, pcdsVenCliente, pVeiculos, psLcOrigem, psLcChassi, pedtSelCampanha,
                                  plstVendedorCampanha, psLcDescricao, pDestino, pedtSelVendedorCampanha,
                                  pedtDescricaoContatoGerado, piLcTipoRevisaoServico, piLcTipoContato,
                                  piLcSubTipoContato, piLcFormaContato, piLcOrigemTrafego, piLcAno, piLcMes, pCampanha,
                                  pckbVerificarContatoAberto, pckbEncaminharUltimoUsuario, data, pTipoEncaminhamento,
                                  pPrioridadeEncaminhamento, ListaDepartamentos, cbMensagem);
}

} // namespace ombrexa
