/*
 * Gathers general queries of the business screens, all run through the connection module. They
 * cover a production-database marker kept encrypted in GER_EMPRESA, the password history,
 * single-value parameter look-ups, and a check that parts classification is up to date before a
 * report. They also keep a process-wide campaign number, work out day limits for remanufactured
 * parts, open a referral link with the system opener, and shrink a picture into a blob field.
 * Small local helpers compute the database identity and read the first column of the first row, or
 * an empty text.
 */
#include "data/consultas_gerais.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/campo.h"
#include "platform/db/client_dataset.h"
#include "platform/db/dataset.h"
#include "util/datas.h"
#include "util/filtros_sql.h"
#include "util/lancador.h"
#include "util/redimensiona_imagem.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace ombrexa {

namespace {
// Process-wide campaign state written by SetaNroCampanha and read back by BuscaNroCampanha; it
// starts as 0 and empty.
int g_nroCampanha = 0;
QString g_tipoCampanha;

QString Identidade()
{
    const TAplicacao *apl = Aplicacao();
    // The identity is the database name and UsuarioOracle joined by a hyphen, in upper case; for
    // example, "prod" and "dealer" give "PROD-DEALER".
    return (apl->DataBase() + QLatin1Char('-') + apl->UsuarioOracle()).toUpper();
}

QString TextoOuVazio(const QString &sql, const QVariantList &parametros)
{
    auto cds = AbreConsultaConexao(sql, parametros);
    // An empty result gives an empty text, which callers compare with "S" or convert to 0.
    return cds->IsEmpty() ? QString() : cds->Fields(0)->AsString();
}
} // namespace

bool TConsultasGerais::EhBaseDeProducao()
{
    const QString identidade = Identidade();
    // Opened with a table and key, so the Post below writes the marker at once.
    auto cds = AbreConsultaConexao(QStringLiteral("select EMPRESA, BASE_PRODUCAO from GER_EMPRESA where EMPRESA = 1"), {},
                                   QStringLiteral("GER_EMPRESA"), QStringLiteral("EMPRESA"));
    // With no row for company 1, the database counts as production.
    if (cds->IsEmpty())
        return true;
    TField *marca = cds->FieldByName(QStringLiteral("BASE_PRODUCAO"));
    if (!marca->AsString().isEmpty()) {
        try {
            return DeCript(marca->AsString()) == identidade;
        } catch (const Exception &) {
            return false; // a marker made with another key is another database's
        }
    }
    // The first call on a database without a marker claims it as production by storing its
    // encrypted identity.
    cds->Edit();
    marca->SetAsString(Cript(identidade));
    cds->Post(); // written at once by the result dataset
    return true;
}

void TConsultasGerais::InicializaContagemSenha(int pfUsuario)
{
    dmConexao->ExecutaDML(QStringLiteral("update GER_USUARIO set DTA_DIGITACAO_SENHA_ERRADA = NULL, "
                                         "NRO_DIGITACAO_SENHA_ERRADA = NULL where USUARIO = ?"),
                          QVariantList{pfUsuario});
}

void TConsultasGerais::GravaHistoricoSenha(int pfUsuario, const QString &pfSenha)
{
    const QDateTime momento = FromDateTime(Aplicacao()->DataHora(false, true));
    // DTA_SENHA is what VerificaUltimasSenhas sorts by, newest first.
    dmConexao->ExecutaDML(QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values (?, ?, ?)"),
                          QVariantList{pfUsuario, momento, pfSenha});
}

bool TConsultasGerais::VerificaUltimasSenhas(int pfUsuario, int pfNroSenhas, const QString &pfNovaSenha)
{
    // Answers true when the new password may be used. A new value that can't be decrypted is
    // accepted, and only the newest pfNroSenhas history rows are compared, skipping rows that
    // can't be decrypted. With pfNroSenhas 3 and a new password equal to the fourth newest, the
    // answer is true; with 0 or less, nothing is compared.
    QString nova;
    try {
        nova = DeCript(pfNovaSenha);
    } catch (const Exception &) {
        return true;
    }
    auto cds = AbreConsultaConexao(
        QStringLiteral("select SENHA from GER_USUARIO_HISTORICO where USUARIO = ? order by DTA_SENHA desc"), {pfUsuario});
    int vistas = 0;
    for (cds->First(); !cds->Eof() && vistas < pfNroSenhas; cds->Next(), ++vistas) {
        try {
            if (DeCript(cds->Fields(0)->AsString()) == nova)
                return false;
        } catch (const Exception &) {
        }
    }
    return true;
}

TDateTime TConsultasGerais::DataBD()
{
    return Aplicacao()->DataHora(true, false);
}

bool TConsultasGerais::UsaListag()
{
    // True only on Oracle when the listagg query returns a non-empty text, so with no GER_REVENDA
    // rows it is false.
    if (Aplicacao()->BancoDados() != QLatin1String("ORACLE"))
        return false;
    return !dmConexao
                ->ExecutaSQLString(QStringLiteral("select listagg(NOME_FANTASIA,',') within group (order by "
                                                  "NOME_FANTASIA) from GER_REVENDA"))
                .isEmpty();
}

QString TConsultasGerais::RemoveCaracterEspecialEmail(const QString &Email)
{
    static const QString permitidos = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_.@-");
    QString resultado;
    for (const QChar c : Email) {
        const QChar maiuscula = c.toUpper();
        // An accented letter's upper case is no ASCII letter, so it is dropped.
        if (maiuscula.unicode() < 128 && permitidos.contains(maiuscula))
            resultado += c;
    }
    return resultado;
}

bool TConsultasGerais::ValidaClienteBloqueadoParaDesconto(int Cliente)
{
    // Zero or negative codes are never blocked and skip the query.
    if (Cliente <= 0)
        return false;
    return TextoOuVazio(QStringLiteral("select BLOQUEADO_PARA_DESCONTO from FAT_CLIENTE where CLIENTE = ?"), {Cliente}) ==
           QLatin1String("S");
}

void TConsultasGerais::ValidaClienteBloqueadoParaDescontoAviso(int Cliente)
{
    if (ValidaClienteBloqueadoParaDesconto(Cliente))
        Dialogos().Mensagem(QString(),
                            QStringLiteral("Cliente Bloqueado Para Desconto!\rFaturamento > Manutenção de Clientes > "
                                           "Cadastro de Clientes, aba Crédito"),
                            TMsgDlgType::mtWarning, mbOK, mbOK);
}

bool TConsultasGerais::UtilizaServicoAutomatico(int AEmpresa, int ARevenda, bool AVeiculoNovo)
{
    // Only for the brand code "RENA" and new vehicles; a missing parameter row reads as empty and
    // gives false.
    if (Aplicacao()->Marca() != QLatin1String("RENA") || !AVeiculoNovo)
        return false;
    return TextoOuVazio(QStringLiteral("select coalesce(SN_UTILIZA_SERVICO_CONECTADO, 'N') from VEI_PARAMETRO where "
                                       "EMPRESA = ? and REVENDA = ?"),
                        {AEmpresa, ARevenda}) == QLatin1String("S");
}

QString TConsultasGerais::ObterDirFotoVei(int pEmpresa)
{
    return TextoOuVazio(QStringLiteral("select DIR_FOTO_VEI from GER_EMPRESA where EMPRESA = ?"), {pEmpresa});
}

QString TConsultasGerais::BuscaURLLeadsItau(int pfEmpresa, int pfRevenda)
{
    return TextoOuVazio(QStringLiteral("select WS_CAPTURA_LEADS_ITAU from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
                        {pfEmpresa, pfRevenda});
}

QString TConsultasGerais::BloqueiaRelPecas(TDateTime PDataFim, const QString &PRevendaRel, const QString &PTipoRel)
{
    // Report kind "B" checks the month after the end date: an end date in March checks April, with
    // reference year*100+4.
    const TDateTime referencia = PTipoRel == QLatin1String("B") ? SomaMes(PDataFim, 1) : PDataFim;
    QString lista = PRevendaRel;
    // Blanks are removed, so "1, 2" becomes "1,2"; an empty list gives no message.
    lista.remove(QLatin1Char(' '));
    if (lista.isEmpty())
        return QString();
    const int empresa = Aplicacao()->Empresa();
    // Only well-formed numbers reach the statement.
    static const QRegularExpression numero(QStringLiteral("^\\d{1,9}$"));
    static const QRegularExpression par(QStringLiteral("^\\d{1,9}\\.\\d{1,9}$"));
    QStringList pares;
    // A bare branch number is paired with the current company only when the whole list has no dot;
    // in a list holding any "company.branch" pair, bare numbers are dropped. With company 1, "3,5"
    // gives "1.3,1.5", while "2.4,7" keeps only "2.4".
    for (const QString &item : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!lista.contains(QLatin1Char('.')) && numero.match(item).hasMatch())
            pares << QString::number(empresa) + QLatin1Char('.') + item;
        else if (par.match(item).hasMatch())
            pares << item;
    }
    QString condicao;
    // Kind "A" checks every branch of the current company, whatever the list holds.
    if (PTipoRel == QLatin1String("A"))
        condicao = QStringLiteral("EMPRESA = ") + QString::number(empresa);
    else if (pares.isEmpty())
        return QString();
    else
        condicao = SQLEmpresaRevenda(pares.join(QLatin1Char(',')), QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), 2);
    // condicao is built only from the company number or from pairs that passed the patterns above.
    auto cds = AbreConsultaConexao(QStringLiteral("SELECT EMPRESA, REVENDA, DATA_ENCERRAMENTO FROM PEC_PARAMETRO WHERE  ") +
                                   condicao);
    const int mesReferencia = Ano(referencia) * 100 + Mes(referencia);
    QStringList atrasadas;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const QVariant encerramento = cds->Fields(2)->Value();
        // A branch with no closing date counts as month 0 and is always behind. Otherwise a branch
        // is behind when its closing year*100+month is below the reference, e.g. month 3 against
        // month 4 of the same year.
        const int mes = encerramento.isNull() ? 0 : Ano(ToDateTime(encerramento.toDate())) * 100 + Mes(ToDateTime(encerramento.toDate()));
        if (mes < mesReferencia)
            atrasadas << cds->Fields(0)->AsString() + QLatin1Char('.') + cds->Fields(1)->AsString();
    }
    if (atrasadas.isEmpty())
        return QString();
    QString mensagem = QStringLiteral("A classificação de itens referente ao período informado não foi realizada na(s) "
                                      "revenda(s) [%1]. Esse processo deve ser realizado em Peças > Gerenciamento do "
                                      "Estoque > Planejamento > Classificação por Freqüencia e Valor.")
                           .arg(atrasadas.join(QLatin1Char(',')));
    if (PTipoRel == QLatin1String("B"))
        mensagem += QStringLiteral(" É necessário a classificação do período %1/%2.").arg(Mes(referencia)).arg(Ano(referencia));
    return mensagem;
}

void TConsultasGerais::SetaNroCampanha(int NroCampanha, const QString &TipoCampanha)
{
    g_nroCampanha = NroCampanha;
    g_tipoCampanha = TipoCampanha;
}

int TConsultasGerais::BuscaNroCampanha(QString &TipoCampanha)
{
    TipoCampanha = g_tipoCampanha;
    return g_nroCampanha;
}

// Remanufactured parts, the partner bank's referral and pictures of blob fields --------------------------------

int TConsultasGerais::VerificaRecon(int Empresa, int Revenda, int Cliente, int Contato, const QString &tipo)
{
    // The item tables of each kind of sale and the column that holds the sale's number.
    static const struct {
        const char *tipo, *contagem;
    } kVendas[] = {
        {"P", "select count(ITEM_ESTOQUE_CUMMINS) from CUM_PARTNET where EMPRESA = ? and REVENDA = ? and PEDIDO = ? "
              "and ITEM_RECON = 'S'"},
        {"C", "select count(ITEM_ESTOQUE_CUMMINS) from CUM_CUMPAS_PEDIDO_ITENS where EMPRESA = ? and REVENDA = ? and "
              "PEDIDO = ? and ITEM_RECON = 'S'"},
        {"B", "select count(ITEM_ESTOQUE) from PEC_PECA_BALCAO where EMPRESA = ? and REVENDA = ? and ATENDE_BALCAO = ? "
              "and ITEM_RECON = 'S'"},
        {"O", "select count(ITEM_ESTOQUE) from OFI_PECA_OS where EMPRESA = ? and REVENDA = ? and CONTATO = ? and "
              "ITEM_RECON = 'S'"},
    };
    // Any other tipo ("A", "F" among them) reads the days without counting.
    bool recon = true;
    // Each count binds Empresa, Revenda and Contato, so Contato carries the order or counter-sale
    // number for kinds P, C and B.
    for (const auto &venda : kVendas)
        if (tipo == QLatin1String(venda.tipo))
            recon = TextoOuVazio(QString::fromLatin1(venda.contagem), {Empresa, Revenda, Contato}).toInt() > 0;
    // Reached only by a counted kind with no remanufactured item.
    if (!recon)
        return 999;
    const int diasCliente =
        TextoOuVazio(QStringLiteral("select DIASFAT_RECON from FAT_CLIENTE where CLIENTE = ?"), {Cliente}).toInt();
    // A customer value of 0, or none, defers to the branch parameter; a missing parameter row
    // gives 0.
    if (diasCliente != 0)
        return diasCliente;
    // Kind "A" reads the warning days, every other kind the billing days.
    const QString coluna = tipo == QLatin1String("A") ? QStringLiteral("DIASAVISO_RECON") : QStringLiteral("DIASFAT_RECON");
    return TextoOuVazio(QStringLiteral("select %1 from PEC_PARAMETRO where EMPRESA = ? and REVENDA = ?").arg(coluna),
                        {Empresa, Revenda})
        .toInt();
}

void TConsultasGerais::IndiqueItau(int pfEmpresa, int pfRevenda, const QString &pfDMS, const QString &pfIndicadorVenda,
                                   const QString &pfMomentoAtendimento, const QString &pfCNPJPDV,
                                   const QString &pfCNPJCORBAN, const QString &pfRazaoSocial,
                                   const QString &pfFantasia, const QString &pfMunicipio, const QString &pfUF,
                                   double pfCPF, const QString &pfNome, const QString &pfTelefone,
                                   const QString &pfEmail, TDateTime pfDataNascimento,
                                   TDateTime pfDataRenovacaoSeguro, const QString & /*pfPossuiSeguro*/, int pfAno,
                                   const QString &pfMarca, const QString &pfModelo, const QString &pfChassi,
                                   const QString &pfPlaca)
{
    // With no URL configured for the branch, nothing is opened.
    QString url = BuscaURLLeadsItau(pfEmpresa, pfRevenda);
    if (url.isEmpty())
        return;
    // Dates of 0 or less are left out; the others go as dd/MM/yyyy.
    const auto data = [](TDateTime d) {
        return d > 0 ? DateOf(d).toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    // The CPF goes as 11 zero-padded digits of the rounded number (1234567890 gives
    // "01234567890"), and the year as 4 digits; a value of 0 or less is left out.
    const QPair<const char *, QString> chaves[] = {
        {"?DMS=", pfDMS},
        {"&IndicadorVenda=", pfIndicadorVenda},
        {"&MomentoAtendimento=", pfMomentoAtendimento},
        {"&CNPJPDV=", pfCNPJPDV},
        {"&CNPJCORBAN=", pfCNPJCORBAN},
        {"&RazaoSocial=", pfRazaoSocial},
        {"&Fantasia=", pfFantasia},
        {"&Municipio=", pfMunicipio},
        {"&UF=", pfUF},
        {"&CPF=", pfCPF > 0 ? QStringLiteral("%1").arg(qRound64(pfCPF), 11, 10, QLatin1Char('0')) : QString()},
        {"&Nome=", pfNome},
        {"&Telefone=", pfTelefone},
        {"&Email=", pfEmail},
        {"&DataNascimento=", data(pfDataNascimento)},
        {"&DataRenovacaoSeguro=", data(pfDataRenovacaoSeguro)},
        {"&Chassi=", pfChassi},
        {"&Placa=", pfPlaca},
        {"&Marca=", pfMarca},
        {"&Modelo=", pfModelo},
        {"&Ano=", pfAno > 0 ? QStringLiteral("%1").arg(pfAno, 4, 10, QLatin1Char('0')) : QString()},
    };
    // Each non-empty value is appended in this order after its key and percent-encoded, keeping /
    // @ : as they are; empty values are left out together with their keys.
    for (const auto &[chave, valor] : chaves)
        if (!valor.isEmpty())
            url += QLatin1String(chave) + QString::fromLatin1(QUrl::toPercentEncoding(valor, "/@:"));
    LancaPrograma(AbridorDoSistema(), {url});
}

void TConsultasGerais::ReduzImagemJPG(const QString &CaminhoArquivo, int altura, int largura, TDataSet &cds,
                                      const QString &NomeCampo)
{
    // Nothing happens on an empty dataset; a missing file only shows a message, while an
    // unreadable one raises EInOutError.
    if (cds.IsEmpty())
        return;
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.exists()) {
        Dialogos().Mensagem(QString(), QStringLiteral("Arquivo não encontrado."), TMsgDlgType::mtCustom, mbOK, mbOK);
        return;
    }
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(CaminhoArquivo, arquivo.errorString()));
    QBuffer entrada;
    entrada.setData(arquivo.readAll());
    entrada.open(QIODevice::ReadOnly);
    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    // The whole file is read into memory and resized as JPEG into saida; the width goes before the
    // height in this call, the reverse of the method's own parameter order.
    RedimensionaImagem(entrada, saida, largura, altura, 0, tpJPEG);
    TField *campo = cds.FieldByName(NomeCampo);
    // Edit is called only when browsing; an insert or edit in progress is kept, and no Post is
    // done here, so posting is left to the caller.
    if (cds.State() == TDataSetState::dsBrowse)
        cds.Edit();
    campo->SetValue(saida.data());
}

} // namespace ombrexa
