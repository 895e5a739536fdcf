/*
 * Exports a grid to a semicolon-separated text file encoded as cp1252. The two short overloads
 * pass the application's export folder to the full GeraTexto. That overload builds the path
 * itself, or asks for it through PerguntaArquivoExportacao when the folder is empty. The question
 * goes to the chooser installed by DefineEscolheArquivoExportacao, or to the dialog service's
 * input box when none is set. Each stop shows its own warning and returns an empty text.
 */
#include "data/gera_texto.h"

#include "app/aplicacao.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/cp1252.h"
#include "util/mensagens.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace ombrexa {

namespace {

TEscolheArquivoExportacao &EscolheArquivo()
{
    // This is a function-local static, so the chooser exists from its first use, and every later
    // DefineEscolheArquivoExportacao overwrites the same object.
    static TEscolheArquivoExportacao escolhe;
    return escolhe;
}

} // namespace

void DefineEscolheArquivoExportacao(TEscolheArquivoExportacao escolhe) { EscolheArquivo() = std::move(escolhe); }

bool PerguntaArquivoExportacao(QString &arquivo)
{
    QString escolhido;
    arquivo.clear();
    const bool aceito = EscolheArquivo()
                            ? EscolheArquivo()(escolhido)
                            : Dialogos().Entrada(QStringLiteral("Seleciona Diretório de exportação "), QString(),
                                                 escolhido);
    if (aceito)
        arquivo = escolhido.trimmed();
    // This covers both a refused answer and one that is blank after trimming; either leads to the
    // warning and false.
    if (!arquivo.isEmpty())
        return true;
    MensagemDlg(QStringLiteral("Campo requerido não informado. [%1]")
                    .arg(QStringLiteral("Diretorio/Nome do arquivo de exportação")),
                TMsgDlgType::mtWarning, mbOK);
    return false;
}

void TGeraTexto::GeraTexto(const TGradeTexto &grdAux, const QString &PArquivo)
{
    GeraTexto(grdAux, PArquivo, Aplicacao()->DirArquivosExportacao(), QString());
}

void TGeraTexto::GeraTexto(const QString &PExtensao, const TGradeTexto &grdAux, const QString &PArquivo)
{
    GeraTexto(grdAux, PArquivo, Aplicacao()->DirArquivosExportacao(), PExtensao);
}

QString TGeraTexto::GeraTexto(const TGradeTexto &grdAux, const QString &PArquivo, QString PDiretorio,
                              const QString &pExtensao)
{
    const TAplicacao *apl = Aplicacao();
    // The general files folder is redirected to the export folder.
    if (PDiretorio == apl->DirArquivos())
        PDiretorio = apl->DirArquivosExportacao();
    QString arquivo;
    if (!PDiretorio.isEmpty()) {
        // Folder and name are joined with no separator added, so "/dados/exp/" with "vendas" and
        // no extension gives "/dados/exp/vendas.txt".
        arquivo = QDir::fromNativeSeparators(PDiretorio) + PArquivo + QLatin1Char('.') +
                  (pExtensao.isEmpty() ? QStringLiteral("txt") : pExtensao);
    } else if (!PerguntaArquivoExportacao(arquivo)) {
        return QString();
    }
    QFile arq(arquivo);
    if (!arq.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        MensagemDlg(QStringLiteral("O diretório para geração do arquivo, definido em Configuração > Cadastro > "
                                   "Empresas e Revendas > Aba Arquivos, não existe nesta máquina. Por favor, altere-o "
                                   "ou configure o diretório conforme parametrizado."),
                    TMsgDlgType::mtWarning, mbOK);
        return QString();
    }
    // Every line gets CRLF before encoding, and a failed write throws EInOutError out of
    // GeraTexto.
    const auto grava = [&arq](const QString &linha) {
        if (arq.write(CodificaCp1252(linha + QStringLiteral("\r\n"))) < 0)
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(arq.fileName()));
    };
    QString titulos;
    // Titles A and B write "A;B;", and the trailing ";" is kept.
    for (const TColunaGrade &c : grdAux.Colunas)
        if (c.Visivel)
            titulos += c.Titulo + QLatin1Char(';');
    grava(titulos);
    auto *cds = qobject_cast<TClientDataSet *>(grdAux.DataSet);
    // Without an active client dataset only the title line is written, yet the file is still
    // reported as generated.
    if (cds && cds->Active()) {
        for (cds->First(); !cds->Eof(); cds->Next()) {
            QString linha;
            for (const TColunaGrade &c : grdAux.Colunas)
                if (c.Visivel)
                    linha += cds->FieldByName(c.Campo)->DisplayText() + QLatin1Char(';');
            grava(linha);
            // Pending events run between rows so a long export does not freeze the interface.
            QCoreApplication::processEvents();
        }
    }
    arq.close();
    MensagemDlg(QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo), TMsgDlgType::mtInformation, mbOK);
    return arquivo;
}

} // namespace ombrexa
