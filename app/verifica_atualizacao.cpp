#include "app/verifica_atualizacao.h"

#include "app/aplicacao.h"
#include "platform/core/dialogos.h"
#include "platform/core/programa.h"
#include "util/processo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace ombrexa {

namespace {

const QString kSemPasta = QStringLiteral(
    "Não foi possível localizar o diretório configurado para verificar se há nova versão do Vorn DMS.\r\n"
    "Configure-o para poder utilizar o sistema.");
const QString kErro2099 = QStringLiteral(
    "[Erro 2099] Não foi possível realizar a atualização do Vorn DMS.\r\nArquivo TAVUpd.exe não encontrado.");

// The updater beside the program: "TAVUpd.exe", or on this system the same name without the extension.
QString Atualizador()
{
    const QString pasta = PastaPrograma();
    for (const char *nome : {"TAVUpd.exe", "TAVUpd"}) {
        const QFileInfo arquivo(pasta + QLatin1String(nome));
        if (arquivo.isFile() && arquivo.isExecutable())
            return arquivo.filePath();
    }
    return pasta + QStringLiteral("TAVUpd.exe");
}

} // namespace

bool VerificaAtualizacao(const QString &executavel)
{
    const QFileInfo programa(executavel.isEmpty() ? CaminhoExecutavel() : executavel);
    const QDateTime dataPrograma = programa.lastModified();
    // A folder written with Windows separators in the configuration is the same folder here.
    QString pasta = QString(Aplicacao()->DirAtualizacao()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
        Dialogos().Mensagem(QString(), kSemPasta, TMsgDlgType::mtConfirmation, mbOK, mbOK);
        return false;
    }
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    const QFileInfo copia(pasta + programa.fileName());
    if (!copia.isFile() || copia.lastModified() <= dataPrograma)
        return false;
    const QStringList argumentos = {copia.filePath(), programa.absoluteFilePath(), programa.fileName()};
    const QString atualizador = Atualizador();
    if (QProcess::startDetached(atualizador, argumentos, PastaPrograma())) {
        // The program ends here without a word on the screen; a scheduler's log would otherwise show a run that
        // did nothing, on every start while the updater does not replace the program.
        EscreveErro(QStringLiteral("Nova versão do programa encontrada em [%1]; o atualizador [%2] foi iniciado e esta "
                                   "execução termina sem processar nada.")
                        .arg(copia.filePath(), atualizador));
        return true;
    }
    Dialogos().Mensagem(QString(), kErro2099, TMsgDlgType::mtError, mbOK, mbOK);
    return false;
}

} // namespace ombrexa
