// The DANFE files kept in the branch's image folder and the gatehouse release of a vehicle proposal.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "fiscal/regras_funcoes_gerais.h"
#include "platform/core/dialogos.h"
#include "platform/db/client_dataset.h"
#include "util/mensagens.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ombrexa {

namespace {

// A name that would leave the image folder (a separator or "..") is refused.
bool NomeSimples(const QString &nome)
{
    return !nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\')) &&
           !nome.contains(QLatin1String("..")) && !nome.contains(QChar(0));
}

// The branch's image folder and name separator into the module; false (after telling the user) without a folder.
bool LePastaImagens(TdmFuncoesGerais &dm)
{
    dm.dir_imagem_nota_fiscal.clear();
    dm.separador.clear();
    const TAplicacao *apl = dm.Servidor()->Aplicacao();
    auto cds = AbreConsultaConexao(QStringLiteral("select DIR_IMAGEM_NOTA_FISCAL, SEPARADOR_IMAGEM from GER_REVENDA "
                                                  "where EMPRESA = ? and REVENDA = ?"),
                                   {apl->Empresa(), apl->Revenda()});
    if (!cds->IsEmpty()) {
        dm.dir_imagem_nota_fiscal = cds->Fields(0)->AsString();
        dm.separador = cds->Fields(1)->AsString();
    }
    if (dm.dir_imagem_nota_fiscal.isEmpty()) {
        MensagemDlg(QStringLiteral("Parâmetros de visualização de imagens incorretos."), TMsgDlgType::mtInformation,
                    mbOK);
        return false;
    }
    return true;
}

// The folder as a local path ending with its separator (Windows separators accepted).
QString PastaLocal(const QString &pasta)
{
    QString local = QString(pasta).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!local.endsWith(QLatin1Char('/')))
        local += QLatin1Char('/');
    return local;
}

// Copies through a temporary file beside the target that then replaces it: a failed copy keeps the old file.
bool CopiaSubstituindo(const QString &origem, const QString &destino)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return false;
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly))
        return false;
    char bloco[65536];
    for (;;) {
        const qint64 lidos = entrada.read(bloco, sizeof bloco);
        if (lidos < 0)
            return false;
        if (lidos == 0)
            break;
        if (saida.write(bloco, lidos) != lidos)
            return false;
    }
    return saida.commit();
}

} // namespace

bool TRegrasFuncoesGerais::GravaArquivoDanfe(TdmFuncoesGerais &dm, const QString &PArquivoOrigem, int PCliente,
                                             const QString &Pnota, const QString &PSerie)
{
    if (!LePastaImagens(dm))
        return false;
    auto cds = AbreConsultaConexao(
        QStringLiteral("select coalesce(PF.CPF, 0) + coalesce(cast(PJ.CGC as numeric(15,0)), 0) DOCUMENTO from "
                       "FAT_CLIENTE C left join FAT_PESSOA_FISICA PF on PF.CLIENTE = C.CLIENTE left join "
                       "FAT_PESSOA_JURIDICA PJ on PJ.CLIENTE = C.CLIENTE where C.CLIENTE = ? and (PF.CLIENTE is not null or "
                       "PJ.CLIENTE is not null)"),
        {PCliente});
    // Without the customer's document row the name would carry the document of whoever was looked up before.
    if (cds->IsEmpty())
        return false;
    dm.Cliente = QStringLiteral("%1").arg(cds->Fields(0)->AsLargeInt(), 14, 10, QLatin1Char('0'));
    if (!NomeSimples(Pnota) || !NomeSimples(PSerie) || !NomeSimples(dm.separador))
        return false;
    const QFileInfo origem(PArquivoOrigem);
    const QString extensao = origem.suffix().isEmpty() ? QString() : QLatin1Char('.') + origem.suffix();
    dm.sPbNomeArquivo = dm.Cliente + dm.separador + Pnota + dm.separador + PSerie + dm.separador +
                        QStringLiteral("Danfe") + extensao;
    if (!origem.isFile())
        return false;
    return CopiaSubstituindo(PArquivoOrigem, PastaLocal(dm.dir_imagem_nota_fiscal) + dm.sPbNomeArquivo);
}

bool TRegrasFuncoesGerais::VisualizaArquivoDanfe(TdmFuncoesGerais &dm, const QString &PNomeArquivo)
{
    if (PNomeArquivo.isEmpty())
        return true;
    if (!LePastaImagens(dm))
        return false;
    if (!NomeSimples(PNomeArquivo))
        return false;
    const QString caminho = PastaLocal(dm.dir_imagem_nota_fiscal) + PNomeArquivo;
    if (!QFileInfo(caminho).isFile())
        return false;
    if (dmGeral)
        dmGeral->ExecutaShell(caminho);
    return true;
}

bool TRegrasFuncoesGerais::PortariaLiberada(TdmFuncoesGerais & /*dm*/, int pProposta, int pEmpresa, int pRevenda,
                                            TDateTime &pDtLiberacao)
{
    auto cds = AbreConsultaConexao(
        QStringLiteral("select GP.SITUACAO, VAE.DTA_ENTREGA_PREVISTA from VEI_PROPOSTA VP left join "
                       "FAT_MOVIMENTO_CAPA FMC on FMC.EMPRESA = VP.EMPRESA and FMC.REVENDA = VP.REVENDA and "
                       "FMC.CONTATO = VP.CONTATO left join GER_PORTARIA GP on GP.EMPRESA = VP.EMPRESA and "
                       "GP.REVENDA = VP.REVENDA and GP.OPERACAO = FMC.FATOPERACAO left join VEI_AGENDA_ENTREGA VAE "
                       "on VAE.EMPRESA = VP.EMPRESA and VAE.REVENDA = VP.REVENDA and VAE.PROPOSTA = VP.PROPOSTA "
                       "where VP.EMPRESA = ? and VP.REVENDA = ? and VP.PROPOSTA = ?"),
        {pEmpresa, pRevenda, pProposta});
    if (cds->IsEmpty())
        return false;
    // A missing gatehouse row (null situation) counts as released.
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const TField *entrega = cds->FieldByName(QStringLiteral("DTA_ENTREGA_PREVISTA"));
        pDtLiberacao = entrega->IsNull() ? 0 : ToDateTime(entrega->AsDateTime());
        if (cds->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("N"))
            return false;
    }
    return true;
}

} // namespace ombrexa
