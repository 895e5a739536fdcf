// SMS contacts and providences of the business module: whether an SMS applies, its text from the letter template,
// the contact or providence that carries it, the list still to be sent and the send of one providence.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral_server.h"
#include "data/ponte_dll.h"
#include "integrations/providencia_crm.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/sql_dataset.h"
#include "util/callback_utils.h"
#include "util/json/json_object.h"

#include <functional>

namespace ombrexa {

namespace {

// One row per SMS kind. The letter is the type callers pass. The description appears in warnings
// and questions. habilita names the parameter column that must hold 'S', carta names the column
// holding the letter-template number, and tag is the template text replaced by the caller's text.
// A null pointer means that kind has no such column or tag.
struct TEventoSMS {
    char letra;
    const char *descricao;
    const char *habilita;
    const char *carta;
    const char *tag;
};

// Rows are found by letter. 'T' has no tag, so only its named placeholders are filled. 'M' has
// neither an enabling column nor a template, so SMSConfigurado always returns false for it and
// GeraContatoSMS sends the caller's text unchanged.
const TEventoSMS kEventos[] = {
    {'A', "Abertura de O.S.", "SMS_ABERTURA_OS", "SMS_ABERTURA_OS_CARTA", "<NRO OS>"},
    {'I', "Início de Serviço", "SMS_INICIO_OS", "SMS_INICIO_OS_CARTA", "<NRO OS>"},
    {'C', "Conclusão de O.S.", "SMS_CONCLUSAO_OS", "SMS_CONCLUSAO_OS_CARTA", "<NRO OS>"},
    {'P', "Recebimento de Peça Requisitada", "SMS_PECA_REQ", "SMS_PECA_REQ_CARTA", "<DES ITEM ESTOQUE>"},
    {'O', "Orçamento", "SMS_ORCAMENTO", "SMS_ORCAMENTO_CARTA", "<NRO ORCAMENTO>"},
    {'S', "Vencimento de Seguro", "SMS_SEGURO", "SMS_SEGURO_CARTA", "<DTA VEN SEGURO>"},
    {'R', "Revisão", "SMS_REVISAO", "SMS_REVISAO_CARTA", "<DES REVISAO>"},
    {'N', "Aniversário", "SMS_ANIVER", "SMS_ANIVER_CARTA", "<DTA ANIVERSARIO>"},
    {'E', "Recall", "SMS_RECALL", "SMS_RECALL_CARTA", "<DES RECALL>"},
    {'G', "Agendamento da Oficina", "SMS_AGENDA", "SMS_AGENDA_CARTA", "<DTA AGENDAMENTO>"},
    {'T', "Entrega do veículo(Pós Venda)", "SMS_ENTREGA_VEI", "SMS_ENTREGA_VEI_CARTA", nullptr},
    {'M', "Mala Direta", nullptr, nullptr, nullptr},
};

// Only a one-character type can match. "A" finds the first row, while "", "AB" or a letter missing
// from the table give nullptr.
const TEventoSMS *Evento(const QString &tipo)
{
    if (tipo.size() != 1)
        return nullptr;
    for (const TEventoSMS &e : kEventos)
        if (tipo.at(0) == QLatin1Char(e.letra))
            return &e;
    return nullptr;
}

// An unknown kind yields '\0', so every letter comparison below falls through to its general
// branch.
char Letra(const TEventoSMS *e)
{
    return e ? e->letra : '\0';
}

// The literals are read as UTF-8, so accented descriptions such as "Orçamento" stay intact in
// messages.
QString Texto(const char *s)
{
    return QString::fromUtf8(s);
}

// The first of E, I, G, R found names the order type in questions (SMSConfigurado lets the last one decide).
QString DescricaoTipoOS(const QString &tipoOS, const QString &marca)
{
    // The array order sets the priority: "IE" yields "Externa" because E is tested before I.
    static const std::pair<QChar, const char *> tipos[] = {
        {QLatin1Char('E'), "Externa"}, {QLatin1Char('I'), "Interna"}, {QLatin1Char('G'), "Garantia"},
        {QLatin1Char('R'), "Revisão"}};
    for (const auto &[letra, descricao] : tipos)
        if (tipoOS.contains(letra))
            return Texto(descricao);
    // 'C' counts only under the SCA brand, and only when none of the four letters above is
    // present.
    if (marca == QLatin1String("SCA") && tipoOS.contains(QLatin1Char('C')))
        return QStringLiteral("Contrato PMS");
    return QString();
}

// Callers put a kind such as mtWarning or mtConfirmation before "#$#". The result is true only
// when the callback answers with a JSON true. A null callback or an empty answer gives false, so a
// confirmation without a callback counts as declined.
bool Mensagem(TAVUtils::TMessageCallback *cb, const QString &texto)
{
    if (!cb)
        return false;
    const IJsonObject resposta = cb->Execute(TJsonObject::CreateString(texto));
    return resposta && resposta->AsBoolean();
}

// An originating contact not found with the current company and branch for this customer is looked up in any
// company and branch (newest first); its company and branch then stand for the whole operation.
void RelocalizaPeloContato(int contato, int cliente, int &empresa, int &revenda)
{
    // While the contact exists under the current company and branch, the two references keep their
    // values.
    auto local = AbreConsultaConexao(QStringLiteral("select CONTATO from CAC_CONTATO where EMPRESA = ? and REVENDA = ? "
                                                    "and CONTATO = ? and CLIENTE = ?"),
                                     {empresa, revenda, contato, cliente});
    if (!local->IsEmpty())
        return;
    auto outro = AbreConsultaConexao(QStringLiteral("select EMPRESA, REVENDA from CAC_CONTATO where CONTATO = ? and "
                                                    "CLIENTE = ? order by DTA_CONTATO desc"),
                                     {contato, cliente});
    if (outro->IsEmpty())
        return;
    // The newest row wins. When the contact is not found under any company, empresa and revenda
    // stay as they were.
    empresa = outro->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    revenda = outro->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
}

// The column name must be Latin-1, and the value is always read as text.
QString Campo(TClientDataSet &cds, const char *nome)
{
    return cds.FieldByName(QString::fromLatin1(nome))->AsString();
}

// Values for one CAC_CONTATO row. A zero or empty tipoRevisao, chassi, campanhaRecall or
// contatoOrigem leaves that column out of the insert, and an nroOS of 0 is written as NULL.
struct TContatoSMS {
    int empresa = 0, revenda = 0;
    QString texto, letra, campanhaRecall, chassi;
    int tipoRevisao = 0, contatoOrigem = 0, nroOS = 0, cliente = 0;
    qint64 celular = 0;
    int ddd = 0, pais = 0, origemTrafego = 0, formaContato = 0, subTipoContato = 0, tipoContato = 0;
    QDateTime data;
};

// Writes one automatic contact and reports any failure through the callback instead of throwing.
// The department comes from the current user's seller row, otherwise from the originating contact,
// otherwise it is 0.
bool GravaContatoSMS(TAplicacao &apl, const TContatoSMS &c, TAVUtils::TMessageCallback *cb)
{
    try {
        const int usuario = apl.Usuario();
        auto vendedor = AbreConsultaConexao(QStringLiteral("select DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = ? and "
                                                           "REVENDA = ? and USUARIO = ?"),
                                            {c.empresa, c.revenda, usuario});
        int departamento = 0;
        if (!vendedor->IsEmpty()) {
            departamento = vendedor->Fields(0)->AsInteger();
        } else if (c.contatoOrigem > 0) {
            auto origem = AbreConsultaConexao(QStringLiteral("select DEPARTAMENTO from CAC_CONTATO where EMPRESA = ? and "
                                                             "REVENDA = ? and CONTATO = ?"),
                                              {c.empresa, c.revenda, c.contatoOrigem});
            if (!origem->IsEmpty())
                departamento = origem->Fields(0)->AsInteger();
        }
        // The contact number is taken per company and branch on the same SQL connection, before
        // any row is written.
        const int numero = dmGeralServer->BuscaProximoNumeroTran(dmConexao->SQLConnection, c.empresa, c.revenda,
                                                                 QStringLiteral("CAC_CONTATO"),
                                                                 QStringLiteral("CONTATO"), 1);
        QString colunas = QStringLiteral(
            "EMPRESA, REVENDA, CONTATO, DTA_CONTATO, SITUACAO, DES_CONTATO, ATIVO_PASSIVO, DEPARTAMENTO, NRO_OS, "
            "TIPO_CONTATO, SUB_TIPO_CONTATO, USUARIO_ABRIU, USUARIO_ENCAMINHADO_ORIGINAL, USUARIO_ENCAMINHADO, "
            "CLIENTE, FORMA_CONTATO, ORIGEM_TRAFEGO, ORIGEM, FORMA_CADASTRO, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, "
            "CELULAR_SMS, TIPO_SMS");
        // Each value must line up with its column above. ORIGEM 'A' is what the unsent-SMS list
        // and the conclusion duplicate check in GeraContatoSMS select on. ATIVO_PASSIVO is 'P' and
        // SITUACAO is 'A'.
        QVariantList valores{c.empresa, c.revenda, numero, c.data, QStringLiteral("A"), c.texto, QStringLiteral("P"),
                             departamento, c.nroOS == 0 ? QVariant() : QVariant(c.nroOS), c.tipoContato,
                             c.subTipoContato, usuario, usuario, usuario, c.cliente, c.formaContato,
                             c.origemTrafego, QStringLiteral("A"), QStringLiteral("A"), c.pais, c.ddd, c.celular,
                             c.letra};
        // Appends the column and its value together, so both lists stay aligned. For example,
        // tipoRevisao 3 with an empty chassi adds only TIPO_REVISAO_SERVICO.
        const auto opcional = [&](bool presente, const char *coluna, const QVariant &valor) {
            if (!presente)
                return;
            colunas += QStringLiteral(", ") + QString::fromLatin1(coluna);
            valores << valor;
        };
        opcional(c.tipoRevisao > 0, "TIPO_REVISAO_SERVICO", c.tipoRevisao);
        opcional(!c.chassi.isEmpty(), "CHASSI", c.chassi);
        opcional(!c.campanhaRecall.isEmpty(), "CAMPANHA_RECALL", c.campanhaRecall);
        opcional(c.contatoOrigem > 0, "CONTATO_ORIGEM_SMS", c.contatoOrigem);
        // A failed insert becomes an EDatabaseError carrying the connection's message, so it is
        // reported by the same catch as any other error.
        if (!InsereLinhaCRM(QStringLiteral("CAC_CONTATO"), colunas, valores))
            throw EDatabaseError(dmConexao->GetMensagemErro());
        return true;
    } catch (const Exception &e) {
        Mensagem(cb, QStringLiteral("mtError#$#Erro ao gravar o contato de SMS\r\nErro ocorrido: \r\n") + e.Message());
        return false;
    }
}

// Builds the row (its date may be unreadable) and writes it; any failure is reported under erro.
bool GravaProvidencia(const std::function<TProvidenciaCRM()> &monta, const QString &erro,
                      TAVUtils::TMessageCallback *cb)
{
    // monta runs inside the try, so a date that cannot be read while the row is built is reported
    // like a failed write.
    try {
        GravaProvidenciaCRM(monta());
        return true;
    } catch (const Exception &e) {
        Mensagem(cb, QStringLiteral("mtError#$#") + erro + QStringLiteral("\r\nErro ocorrido: \r\n") + e.Message());
        return false;
    }
}

// The providence's date from the caller's text; an unreadable one is reported like a failed insert.
TProvidenciaCRM ProvidenciaBase(int empresa, int revenda, int contato, int usuario, int formaContato,
                                const QString &data, const QString &texto, const QString &ativoPassivo)
{
    // The same user both opens and receives the providence. Type 'C' and subtype 'N' are fixed for
    // the e-mail and SMS variants.
    TProvidenciaCRM p;
    p.Empresa = empresa;
    p.Revenda = revenda;
    p.Contato = contato;
    p.Usuario = usuario;
    p.UsuarioEncaminhado = usuario;
    p.FormaContato = formaContato;
    p.TipoProvidencia = QStringLiteral("C");
    p.SubTipoProvidencia = QStringLiteral("N");
    // DataHoraDeTexto can throw. Because this runs inside monta, GravaProvidencia catches it.
    p.DtaProvidencia = FromDateTime(DataHoraDeTexto(data));
    p.DesProvidencia = texto;
    p.AtivoPassivo = ativoPassivo;
    return p;
}

} // namespace

// Returns the text up to the first space: "ABC DEF" gives "ABC", text without a space comes back
// whole, and a leading space gives an empty string.
QString TdmFuncoesGeraisServer::PrimeiraPalavra(const QString &texto)
{
    const qsizetype branco = texto.indexOf(QLatin1Char(' '));
    return branco < 0 ? texto : texto.left(branco);
}

// Every letter present in the order type lets its parameter column decide, and later entries
// overwrite earlier ones. "IE" is decided by SMS_OS_EXTERNA, and under SCA a 'C' overrides
// everything with SMS_OS_GARANTIA. A type with none of these letters gives false. A null m_apl
// skips the SCA rule.
bool TdmFuncoesGeraisServer::CampoSMSPorTipoOS(const QString &sPfTipoOS, TDataSet &dsParametro)
{
    const auto ligado = [&dsParametro](const char *campo) {
        return dsParametro.FieldByName(QString::fromLatin1(campo))->AsString() == QLatin1String("S");
    };
    bool resultado = false;
    static const std::pair<char, const char *> tipos[] = {
        {'I', "SMS_OS_INTERNA"}, {'E', "SMS_OS_EXTERNA"}, {'G', "SMS_OS_GARANTIA"}, {'R', "SMS_OS_REVISAO"}};
    for (const auto &[letra, campo] : tipos)
        if (sPfTipoOS.contains(QLatin1Char(letra)))
            resultado = ligado(campo);
    if (m_apl && m_apl->Marca() == QLatin1String("SCA") && sPfTipoOS.contains(QLatin1Char('C')))
        resultado = ligado("SMS_OS_GARANTIA");
    return resultado;
}

// Builds the list of SMS still to send for one company and branch. It covers automatic contacts
// (ORIGEM 'A') and providences whose STATUS_SMS is null and whose three phone parts are all
// positive. Contact rows carry PROVIDENCIA 0 and ORIGEM 'C'; providence rows carry their number
// and ORIGEM 'P'.
void TdmFuncoesGeraisServer::SetSQLsdsEnviaSMS()
{
    TSQLDataSet *sds = SqlDataSet(QStringLiteral("sdsEnviaSMS"));
    sds->Close();
    // Joins country, area code and number as text: 55, 11 and 987654321 give "5511987654321".
    const QString destino = QStringLiteral(
        "cast(%1.PAIS_CELULAR_SMS as varchar(100)) || cast(%1.DDD_CELULAR_SMS as varchar(100)) || "
        "cast(%1.CELULAR_SMS as varchar(100)) DESTINO_SMS");
    // The casts give both halves of the union the same column types. :Empresa and :Revenda each
    // appear twice, once per half, in that order.
    sds->SetCommandText(
        QStringLiteral("select CC.EMPRESA, CC.REVENDA, CC.CONTATO, CC.CLIENTE, CC.DES_CONTATO SMS, CC.PAIS_CELULAR_SMS, "
                       "CC.DDD_CELULAR_SMS, CC.CELULAR_SMS, ") +
        destino.arg(QStringLiteral("CC")) +
        QStringLiteral(", CC.STATUS_SMS, CC.TIPO_SMS, FC.NOME, CC.DTA_CONTATO DATA, cast(0 as numeric(10)) PROVIDENCIA, "
                       "cast('C' as varchar(1)) ORIGEM, cast('Contato' as varchar(12)) DES_ORIGEM, cast('S' as "
                       "varchar(1)) GRAVA from CAC_CONTATO CC inner join FAT_CLIENTE FC on FC.CLIENTE = CC.CLIENTE "
                       "where CC.EMPRESA = :Empresa and CC.REVENDA = :Revenda and CC.ORIGEM = 'A' and CC.STATUS_SMS "
                       "IS NULL and CC.PAIS_CELULAR_SMS > 0 and CC.DDD_CELULAR_SMS > 0 and CC.CELULAR_SMS > 0 "
                       "union select PR.EMPRESA, PR.REVENDA, PR.CONTATO, CC.CLIENTE, PR.DES_PROVIDENCIA SMS, "
                       "PR.PAIS_CELULAR_SMS, PR.DDD_CELULAR_SMS, PR.CELULAR_SMS, ") +
        destino.arg(QStringLiteral("PR")) +
        QStringLiteral(", PR.STATUS_SMS, PR.TIPO_SMS, FC.NOME, PR.DTA_PROVIDENCIA DATA, cast(PR.PROVIDENCIA as "
                       "numeric(10)) PROVIDENCIA, cast('P' as varchar(1)) ORIGEM, cast('Providência' as varchar(12)) "
                       "DES_ORIGEM, cast('S' as varchar(1)) GRAVA from CAC_CONTATO CC inner join CAC_PROVIDENCIA PR "
                       "on PR.EMPRESA = CC.EMPRESA and PR.REVENDA = CC.REVENDA and PR.CONTATO = CC.CONTATO inner join "
                       "FAT_CLIENTE FC on FC.CLIENTE = CC.CLIENTE where PR.EMPRESA = :Empresa and PR.REVENDA = "
                       ":Revenda and PR.STATUS_SMS IS NULL and PR.PAIS_CELULAR_SMS > 0 and PR.DDD_CELULAR_SMS > 0 "
                       "and PR.CELULAR_SMS > 0"));
}

// Reads the SMS switch of the application's current company and branch, not the customer's. When
// it is off, the customer is missing or ACEITA_SMS is not 'S', the method returns false and the
// three outputs keep their values.
bool TdmFuncoesGeraisServer::SMSCliente(int iPfCliente, int &iPfCodPais, int &iPfDDD, int &iPfCelular)
{
    auto parametro = AbreConsultaConexao(QStringLiteral("select ENVIAR_MENSAGEM_SMS from CAC_PARAMETRO where EMPRESA = ? "
                                                        "and REVENDA = ?"),
                                         {m_apl->Empresa(), m_apl->Revenda()});
    if (parametro->IsEmpty() || parametro->Fields(0)->AsString() != QLatin1String("S"))
        return false;
    auto cliente = AbreConsultaConexao(QStringLiteral("select ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR from "
                                                      "FAT_CLIENTE where CLIENTE = ?"),
                                       {iPfCliente});
    if (cliente->IsEmpty() || Campo(*cliente, "ACEITA_SMS") != QLatin1String("S"))
        return false;
    // The phone columns are texts; one that is no number reads as 0, which the SMS list leaves out.
    iPfCodPais = Campo(*cliente, "PAIS_CELULAR").trimmed().toInt();
    iPfDDD = Campo(*cliente, "DDD_CELULAR").trimmed().toInt();
    // QString::toInt also gives 0 on int overflow, so an 11-digit mobile such as "11987654321"
    // reads as 0, while a 9-digit one fits.
    iPfCelular = Campo(*cliente, "CELULAR").trimmed().toInt();
    return true;
}

bool TdmFuncoesGeraisServer::SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString &sPfTipoSMS,
                                            const QString &sPfTipoOS)
{
    auto parametro = AbreConsultaConexao(QStringLiteral("select * from CAC_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
                                         {iPfEmpresa, iPfRevenda});
    const TEventoSMS *evento = Evento(sPfTipoSMS);
    if (parametro->IsEmpty() || !evento || !evento->habilita)
        return false;
    if (Campo(*parametro, evento->habilita) != QLatin1String("S"))
        return false;
    const char letra = Letra(evento);
    if (letra == 'A' || letra == 'I' || letra == 'C')
        return CampoSMSPorTipoOS(sPfTipoOS, *parametro);
    return true;
}

// Resolves the company, refuses a second conclusion SMS and checks the template. It then fills the
// text, reads the reminder time, asks the user, and writes the contact plus an optional reminder.
// Every refusal returns false, and nothing is written before the confirmation.
bool TdmFuncoesGeraisServer::GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular,
                                            const QString &sPfTipoSMS, const QString &sPfTextoTAG, bool bPfPerguntar,
                                            TAVUtils::TMessageCallback *cbPfMensagem, const QString &sPfTipoOS,
                                            int iPfNroOS, int iPfNroContato, int iPfEmpresaProposta,
                                            int iPfRevendaProposta, int iPfPropostaProposta,
                                            int iPfTipoRevisaoServico, const QString &iPfChassi,
                                            const QString &iPfCampanhaRecall)
{
    TAplicacao &apl = *m_apl;
    int empresa = apl.Empresa();
    int revenda = apl.Revenda();
    const TEventoSMS *evento = Evento(sPfTipoSMS);
    const char letra = Letra(evento);
    const QString descricao = evento ? Texto(evento->descricao) : QString();
    const QString descricaoOS = DescricaoTipoOS(sPfTipoOS, apl.Marca());
    // Relocation may change empresa and revenda. Every later query and the written row use the new
    // values.
    if (iPfNroContato > 0)
        RelocalizaPeloContato(iPfNroContato, iPfCliente, empresa, revenda);

    // Only one conclusion SMS per order: an existing automatic 'C' contact for this OS returns
    // false without any message.
    if (letra == 'C') {
        auto conclusao = AbreConsultaConexao(QStringLiteral("select CONTATO from CAC_CONTATO where ORIGEM = 'A' and "
                                                            "EMPRESA = ? and REVENDA = ? and NRO_OS = ? and TIPO_SMS = "
                                                            "'C'"),
                                             {empresa, revenda, iPfNroOS});
        if (!conclusao->IsEmpty())
            return false;
    }

    auto parametro = AbreConsultaConexao(QStringLiteral("select * from CAC_PARAMETRO where EMPRESA = ? and REVENDA = ?"),
                                         {empresa, revenda});
    // An unknown letter has no template either: it is reported as not configured.
    if (parametro->IsEmpty() || !evento || (evento->carta && parametro->FieldByName(Texto(evento->carta))->IsNull())) {
        // For an unknown letter descricao is empty, so the warning shows empty brackets.
        Mensagem(cbPfMensagem,
                 QStringLiteral("mtWarning#$#") +
                     Texto("Parâmetros não informados para o tipo de mensagem SMS selecionado [%1] (Parâmetros "
                           "ROREdoz).")
                         .arg(descricao));
        return false;
    }
    // Only the country falls back to the branch default PAIS_CELULAR_PADRAO. The area code and
    // number are written as given.
    const int pais = iPfCodPais != 0 ? iPfCodPais : parametro->FieldByName(QStringLiteral("PAIS_CELULAR_PADRAO"))->AsInteger();

    QString texto;
    QString chassiAtendimento;
    // A direct-mail text is used as given, with no template and no placeholder replaced.
    if (letra == 'M') {
        texto = sPfTextoTAG;
    } else {
        // The template number comes from the kind's carta column and is looked up by company only,
        // not by branch.
        auto carta = AbreConsultaConexao(QStringLiteral("select TEXTO from CAC_TEXTO_CARTA where EMPRESA = ? and "
                                                        "TEXTO_CARTA = ?"),
                                         {empresa, parametro->FieldByName(Texto(evento->carta))->AsInteger()});
        texto = carta->IsEmpty() ? QString() : carta->Fields(0)->AsString();
        // A missing template row or one holding only blanks stops with a warning.
        if (texto.trimmed().isEmpty()) {
            Mensagem(cbPfMensagem,
                     QStringLiteral("mtWarning#$#") +
                         Texto("Carta não cadastrada para o tipo de mensagem SMS selecionado [%1].").arg(descricao));
            return false;
        }
        // Queries the customer on each call and returns the trimmed name, or an empty string when
        // the customer is not found.
        const auto nomeCliente = [&]() {
            auto c = AbreConsultaConexao(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = ?"), {iPfCliente});
            return c->IsEmpty() ? QString() : c->Fields(0)->AsString().trimmed();
        };
        // For a delivery, the model, consultant and customer placeholders are filled with first
        // words taken from the proposal's delivery schedule, or left empty when no schedule row
        // exists. <NOME CLIENTE> is consumed here, so the full-name step below no longer finds it.
        if (letra == 'T') {
            auto entrega = AbreConsultaConexao(
                QStringLiteral("select USU.NOME, MOD.DES_MODELO from VEI_AGENDA_ENTREGA ENT inner join GER_USUARIO USU "
                               "on USU.USUARIO = ENT.USUARIO inner join VEI_VEICULO VEI on VEI.EMPRESA = ENT.EMPRESA "
                               "and VEI.VEICULO = ENT.VEICULO inner join VEI_MODELO MOD on MOD.EMPRESA = VEI.EMPRESA "
                               "and MOD.MODELO = VEI.MODELO where ENT.EMPRESA = ? and ENT.REVENDA = ? and "
                               "ENT.PROPOSTA = ?"),
                {iPfEmpresaProposta, iPfRevendaProposta, iPfPropostaProposta});
            const auto primeira = [&](const char *campo) {
                return entrega->IsEmpty() ? QString() : PrimeiraPalavra(Campo(*entrega, campo)).trimmed();
            };
            texto.replace(QStringLiteral("<MODELO>"), primeira("DES_MODELO"));
            texto.replace(QStringLiteral("<NOME CONSULTOR>"), primeira("NOME"));
            texto.replace(QStringLiteral("<NOME CLIENTE>"), PrimeiraPalavra(nomeCliente()).trimmed());
        }
        // The attendance tied to the originating contact supplies the chassis that narrows the
        // model lookup. For an appointment ('G'), it also supplies the scheduled seller's first
        // name when that name is not null.
        auto atendimento = AbreConsultaConexao(
            QStringLiteral("select OAT.CHASSI, FVE.NOME from OFI_ATENDIMENTO OAT left join FAT_VENDEDOR FVE on "
                           "FVE.EMPRESA = OAT.EMPRESA and FVE.REVENDA = OAT.REVENDA and FVE.VENDEDOR = "
                           "OAT.VENDEDOR_AGENDADO where OAT.EMPRESA = ? and OAT.REVENDA = ? and OAT.CONTATO = ?"),
            {empresa, revenda, iPfNroContato});
        if (!atendimento->IsEmpty()) {
            chassiAtendimento = Campo(*atendimento, "CHASSI");
            if (letra == 'G' && texto.contains(QStringLiteral("<NOME CONSULTOR>")) &&
                !atendimento->FieldByName(QStringLiteral("NOME"))->IsNull())
                texto.replace(QStringLiteral("<NOME CONSULTOR>"),
                              PrimeiraPalavra(Campo(*atendimento, "NOME")).trimmed());
        }
        // <MODELO> is filled in this block only when the template also holds a name placeholder.
        // For 'T' it was already replaced above.
        if (texto.contains(QStringLiteral("<NOME CLIENTE>")) || texto.contains(QStringLiteral("<PRIMEIRO NOME CLIENTE>"))) {
            const QString nome = nomeCliente();
            texto.replace(QStringLiteral("<NOME CLIENTE>"), nome);
            texto.replace(QStringLiteral("<PRIMEIRO NOME CLIENTE>"), PrimeiraPalavra(nome));
            // Looks for the model of a vehicle the customer currently owns in this branch's
            // follow-up records, and uses the first word of the first row. The values list follows
            // the REVENDA, EMPRESA order of the where clause.
            QString sql = QStringLiteral("select VMO.DES_MODELO from OFI_FICHA_SEGUIMENTO OFS inner join "
                                         "OFI_FICHA_PROPRIETARIO OFP on OFP.CHASSI = OFS.CHASSI inner join VEI_MODELO "
                                         "VMO on OFS.MODELO = VMO.MODELO where OFS.REVENDA = ? and OFS.EMPRESA = ? and "
                                         "OFP.CLIENTE = ? and OFP.PROPRIETARIO_ATUAL = 'S'");
            QVariantList valores{revenda, empresa, iPfCliente};
            if (!chassiAtendimento.isEmpty()) {
                sql += QStringLiteral(" and OFS.CHASSI = ?");
                valores << chassiAtendimento;
            }
            if (texto.contains(QStringLiteral("<MODELO>"))) {
                auto modelo = AbreConsultaConexao(sql, valores);
                texto.replace(QStringLiteral("<MODELO>"),
                              modelo->IsEmpty() ? QString() : PrimeiraPalavra(modelo->Fields(0)->AsString()));
            }
        }
        // The kind's own tag takes the caller's text. For 'A', "<NRO OS>" becomes the order number
        // the caller passed. 'T' and 'M' have no tag.
        if (evento->tag)
            texto.replace(Texto(evento->tag), sPfTextoTAG);
    }

    // The reminder's moment is read before anything is written, so a bad appointment text writes nothing.
    const int horasLembrete = parametro->FieldByName(QStringLiteral("SMS_AGENDA_TEMPO"))->AsInteger();
    QDateTime lembrete;
    // The reminder time is the appointment minus the configured hours: an appointment at 10:00
    // with 24 hours gives 10:00 on the previous day. Unreadable appointment text returns false
    // after an error.
    if (letra == 'G' && horasLembrete > 0) {
        try {
            lembrete = FromDateTime(DataHoraDeTexto(sPfTextoTAG)).addSecs(-qint64(horasLembrete) * 3600);
        } catch (const Exception &) {
            Mensagem(cbPfMensagem, Texto("mtError#$#Data do agendamento inválida [%1].").arg(sPfTextoTAG));
            return false;
        }
    }

    if (bPfPerguntar) {
        QString pergunta;
        if (letra == 'A' || letra == 'I' || letra == 'C')
            pergunta = QStringLiteral("Enviar mensagem SMS [%1] ao cliente?")
                           .arg(descricaoOS.isEmpty() ? descricao : descricao + QStringLiteral(" - ") + descricaoOS);
        else if (letra == 'G')
            pergunta = QStringLiteral("Enviar mensagem SMS [%1] ao cliente?").arg(descricao);
        else
            pergunta = Texto("Confirma geração da mensagem SMS?");
        if (!Mensagem(cbPfMensagem, QStringLiteral("mtConfirmation#$#") + pergunta))
            return false;
    }

    QDateTime data = FromDateTime(apl.DataHora(false, true));
    // A delivery SMS is dated the next day at the SMS_ENTREGA_HORA time, or at midnight when that
    // value is null. At 15:30 on day D with an hour of 09:00, it becomes D+1 at 09:00.
    if (letra == 'T') {
        const QDateTime hora = parametro->FieldByName(QStringLiteral("SMS_ENTREGA_HORA"))->AsDateTime();
        data = QDateTime(data.addSecs(24 * 3600).date(), hora.isValid() ? hora.time() : QTime(0, 0));
    }

    TContatoSMS c;
    c.empresa = empresa;
    c.revenda = revenda;
    c.texto = texto;
    // The caller's type string itself becomes TIPO_SMS.
    c.letra = sPfTipoSMS;
    c.campanhaRecall = iPfCampanhaRecall;
    c.chassi = iPfChassi;
    c.tipoRevisao = iPfTipoRevisaoServico;
    c.contatoOrigem = iPfNroContato;
    c.nroOS = iPfNroOS;
    c.cliente = iPfCliente;
    c.celular = iPfCelular;
    c.ddd = iPfDDD;
    c.pais = pais;
    c.origemTrafego = parametro->FieldByName(QStringLiteral("ORIGEM_TRAFEGO_SMS"))->AsInteger();
    c.formaContato = parametro->FieldByName(QStringLiteral("FORMA_CONTATO_SMS"))->AsInteger();
    c.subTipoContato = parametro->FieldByName(QStringLiteral("SUB_TIPO_CONTATO_SMS"))->AsInteger();
    c.tipoContato = parametro->FieldByName(QStringLiteral("TIPO_CONTATO_SMS"))->AsInteger();
    c.data = data;
    bool resultado = GravaContatoSMS(apl, c, cbPfMensagem);
    // The reminder is written as a second contact only when it falls after the first one's time:
    // an appointment two hours away with a 24-hour reminder writes none. When it is written, its
    // outcome alone is returned.
    if (lembrete.isValid() && lembrete > data) {
        c.texto = QStringLiteral("Lembrete: ") + texto;
        c.data = lembrete;
        resultado = GravaContatoSMS(apl, c, cbPfMensagem);
    }
    return resultado;
}

// Writes an active ('A') providence. The user falls back to the current one when iPfUsuario is not
// positive, and the extras set POSSIBILIDADE_FECHAR to 0 and AGENDA_TIPO_PROV to 'M'. The customer
// argument is not used.
bool TdmFuncoesGeraisServer::GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int /*iPfCliente*/,
                                                   int iPfUsuario, int iPfFormaContato,
                                                   const QString &tPfDtaProvidencia, const QString &sPfTexto,
                                                   TAVUtils::TMessageCallback *cbPfMensagem)
{
    return GravaProvidencia(
        [&]() {
            TProvidenciaCRM p = ProvidenciaBase(iPfEmpresa, iPfRevenda, iPfContato,
                                                iPfUsuario > 0 ? iPfUsuario : m_apl->Usuario(), iPfFormaContato,
                                                tPfDtaProvidencia, sPfTexto, QStringLiteral("A"));
            p.Extras = {{QStringLiteral("POSSIBILIDADE_FECHAR"), 0},
                        {QStringLiteral("AGENDA_TIPO_PROV"), QStringLiteral("M")}};
            return p;
        },
        Texto("Erro ao gravar a providência de E-mail"), cbPfMensagem);
}

// Writes a passive ('P') providence, always for the current user. The phone parts and the SMS type
// go into the extras; STATUS_SMS is not set here, and the sdsEnviaSMS list selects providences
// whose STATUS_SMS is null and whose three phone parts are positive.
bool TdmFuncoesGeraisServer::GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int /*iPfCliente*/,
                                                 int iPfCodPais, int iPfDDD, int iPfCelular, int iPfFormaContato,
                                                 const QString &tPfDtaProvidencia, const QString &sPfTexto,
                                                 const QString &sPfTipoSMS, TAVUtils::TMessageCallback *cbPfMensagem)
{
    return GravaProvidencia(
        [&]() {
            TProvidenciaCRM p = ProvidenciaBase(iPfEmpresa, iPfRevenda, iPfContato, m_apl->Usuario(),
                                                iPfFormaContato, tPfDtaProvidencia, sPfTexto, QStringLiteral("P"));
            p.Extras = {{QStringLiteral("PAIS_CELULAR_SMS"), iPfCodPais},
                        {QStringLiteral("DDD_CELULAR_SMS"), iPfDDD},
                        {QStringLiteral("CELULAR_SMS"), iPfCelular},
                        {QStringLiteral("TIPO_SMS"), sPfTipoSMS}};
            return p;
        },
        Texto("Erro ao gravar o providência de SMS"), cbPfMensagem);
}

QString TdmFuncoesGeraisServer::EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato,
                                                    int iPfProvidencia, const QString &sPfProvedor,
                                                    TAVUtils::TMessageCallback *cbPfMensagem)
{
    // The library's copy of the application data is refreshed for the current session before each
    // send. The connection is dmConexao's when it exists, otherwise m_conexao.
    const int sessao = SessaoAtualDLL();
    DLL_AtualizaTAplicacaoFuncoesGerais01(DadosAplicacaoDLL(m_apl), dmConexao ? dmConexao->SQLConnection : m_conexao,
                                          sessao);
    // Messages from the library go through Mensagem, so the library receives false when there is
    // no callback. The returned string is whatever the library gives back.
    return DLL_EnviaSMSProvidencia(iPfEmpresa, iPfRevenda, iPfContato, iPfProvidencia, sPfProvedor,
                                   [cbPfMensagem](const QString &t) { return Mensagem(cbPfMensagem, t); }, sessao);
}

// Forwarders of the client module ------------------------------------------------------------------------------

void TdmFuncoesGerais::SetSQLsdsEnviaSMS()
{
    // The server sets the command text first. The client's parameters are then rebuilt as four
    // null integers, one for each :Empresa and :Revenda placeholder in order of appearance; the
    // caller fills them before opening.
    Servidor()->SetSQLsdsEnviaSMS();
    TClientDataSet *cds = Cds(QStringLiteral("cdsEnviaSMS"));
    cds->Params().Clear();
    for (const char *nome : {"EMPRESA", "REVENDA", "EMPRESA", "REVENDA"})
        cds->Params().Add(QString::fromLatin1(nome), QVariant(), TFieldType::ftInteger);
}

bool TdmFuncoesGerais::SMSCliente(int iPfCliente, int &iPfCodPais, int &iPfDDD, int &iPfCelular)
{
    // Each forwarder hands the call to the server module unchanged.
    return Servidor()->SMSCliente(iPfCliente, iPfCodPais, iPfDDD, iPfCelular);
}

bool TdmFuncoesGerais::SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString &sPfTipoSMS,
                                      const QString &sPfTipoOS)
{
    return Servidor()->SMSConfigurado(iPfEmpresa, iPfRevenda, sPfTipoSMS, sPfTipoOS);
}

bool TdmFuncoesGerais::GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular,
                                      const QString &sPfTipoSMS, const QString &sPfTextoTAG, bool bPfPerguntar,
                                      const QString &sPfTipoOS, int iPfNroOS, int iPfNroContato,
                                      int iPfEmpresaProposta, int iPfRevendaProposta, int iPfPropostaProposta,
                                      int iPfTipoRevisaoServico, const QString &iPfChassi,
                                      const QString &iPfCampanhaRecall)
{
    // The client passes the callback from TAVUtils::CallbackUtilsCriado(), so the server's
    // warnings, questions and errors have a receiver.
    return Servidor()->GeraContatoSMS(iPfCliente, iPfCodPais, iPfDDD, iPfCelular, sPfTipoSMS, sPfTextoTAG,
                                      bPfPerguntar, TAVUtils::CallbackUtilsCriado(), sPfTipoOS, iPfNroOS, iPfNroContato,
                                      iPfEmpresaProposta, iPfRevendaProposta, iPfPropostaProposta,
                                      iPfTipoRevisaoServico, iPfChassi, iPfCampanhaRecall);
}

bool TdmFuncoesGerais::GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente,
                                             int iPfUsuario, int iPfFormaContato, const QString &tPfDtaProvidencia,
                                             const QString &sPfTexto)
{
    // This forwarder passes the same created callback, so a failed e-mail providence is reported.
    return Servidor()->GravaProvidenciaEmail(iPfEmpresa, iPfRevenda, iPfContato, iPfCliente, iPfUsuario,
                                             iPfFormaContato, tPfDtaProvidencia, sPfTexto, TAVUtils::CallbackUtilsCriado());
}

bool TdmFuncoesGerais::GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente,
                                           int iPfCodPais, int iPfDDD, int iPfCelular, int iPfFormaContato,
                                           const QString &tPfDtaProvidencia, const QString &sPfTexto,
                                           const QString &sPfTipoSMS)
{
    // This forwarder also passes the created callback, so an unreadable date or a failed insert is
    // reported.
    return Servidor()->GravaProvidenciaSMS(iPfEmpresa, iPfRevenda, iPfContato, iPfCliente, iPfCodPais, iPfDDD,
                                           iPfCelular, iPfFormaContato, tPfDtaProvidencia, sPfTexto, sPfTipoSMS,
                                           TAVUtils::CallbackUtilsCriado());
}

QString TdmFuncoesGerais::EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                              const QString &sPfProvedor)
{
    // The created callback also carries the library's messages during the send.
    return Servidor()->EnviaSMSProvidencia(iPfEmpresa, iPfRevenda, iPfContato, iPfProvidencia, sPfProvedor,
                                           TAVUtils::CallbackUtilsCriado());
}

} // namespace ombrexa
