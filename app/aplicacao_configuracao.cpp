/*
 * Loads the startup configuration. AbriArqIni takes the folder of "conexao.dat" from the first
 * line of "kestor.ini" next to the program, or asks the user for it and writes it there.
 * AbriArqDat reads that folder's "conexao.dat" line by line through LeLinhaConfiguracao, then the
 * password and memory files in the update folder. AbriArqIni must run first, because AbriArqDat
 * reads LocalServidor, which AbriArqIni sets. ProblemaConfiguracaoBanco and CausaFalhaConexao
 * judge the loaded values afterwards. Start-up errors go to "logeis.txt" in the hidden
 * executive-information mode and to a dialog otherwise.
 */
#include "app/aplicacao.h"

#include "app/frm_local_servidor.h"
#include "platform/core/programa.h"
#include "platform/core/exception.h"
#include "util/cp1252.h"
#include "util/grava_log_arquivo.h"
#include "util/texto_embaralhado.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ombrexa {

namespace {

// Used whenever an expected configuration file is missing or the user declines to name its folder.
const QString kErro2001 = QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].");

// The platform's integer reading: leading blanks, a sign, decimal digits or "$"/"0x" hexadecimal, nothing after.
bool LeInteiro(const QString &texto, int &valor)
{
    // Leading blanks and control characters are skipped, but trailing ones are not, so "12 "
    // fails.
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i) <= QLatin1Char(' '))
        ++i;
    QString resto = texto.mid(i);
    bool negativo = false;
    // The sign comes before any hex prefix: "-$10" and "-0x10" both give -16, and "+" alone fails
    // because nothing is left.
    if (resto.startsWith(QLatin1Char('-')) || resto.startsWith(QLatin1Char('+'))) {
        negativo = resto.startsWith(QLatin1Char('-'));
        resto.remove(0, 1);
    }
    int base = 10;
    if (resto.startsWith(QLatin1Char('$'))) {
        base = 16;
        resto.remove(0, 1);
    } else if (resto.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        resto.remove(0, 2);
    }
    if (resto.isEmpty())
        return false;
    for (const QChar c : resto)
        if (!(c.isDigit() && c.unicode() < 128) && !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))
            return false;
    bool ok = false;
    const qint64 numero = resto.toLongLong(&ok, base);
    const qint64 comSinal = negativo ? -numero : numero;
    // The range check is done on 64 bits: "2147483648" fails, while "-2147483648" fits.
    if (!ok || comSinal < INT_MIN || comSinal > INT_MAX)
        return false;
    valor = static_cast<int>(comSinal);
    return true;
}

int InteiroOu(const QString &texto, int padrao)
{
    int valor = 0;
    return LeInteiro(texto, valor) ? valor : padrao;
}

int PercentualMemoria(const QString &texto)
{
    const int valor = InteiroOu(texto, 85);
    // An unreadable value and any value below 10 both fall back to 85: "abc" and "5" give 85, and
    // "90" stays 90.
    return valor < 10 ? 85 : valor;
}

// What makes the first line of "kestor.ini" unusable as a folder, or an empty text.
QString ProblemaPastaServidor(const QStringList &linhas)
{
    const QString linha = linhas.value(0);
    // A file with no lines also lands here, since all_of over an empty list is true, so it is
    // reported as empty.
    if (linha.trimmed().isEmpty())
        return std::all_of(linhas.begin(), linhas.end(), [](const QString &l) { return l.trimmed().isEmpty(); })
                   ? QStringLiteral("está vazio")
                   : QStringLiteral("tem a primeira linha em branco");
    const bool texto = std::none_of(linha.begin(), linha.end(), [](QChar c) {
        // Tabs are allowed; any other control character in the first line marks the file as not
        // text.
        return c.category() == QChar::Other_Control && c != QLatin1Char('\t');
    });
    return texto ? QString() : QStringLiteral("não é um arquivo de texto");
}

} // namespace

QString TAplicacao::CaminhoLogEIS()
{
    // This uses the process's current folder, not the program's folder where "kestor.ini" is kept.
    return QDir::current().filePath(QStringLiteral("logeis.txt"));
}

void TAplicacao::RelataErroInicio(const QString &texto)
{
    if (m_OcultoEIS)
        GravaLogArquivo(CaminhoLogEIS(), texto);
    else
        Dialogos().Mensagem(QString(), texto, TMsgDlgType::mtError, mbOK, mbOK);
}

bool TAplicacao::AbriArqIni()
{
    const QString caminho = ArquivoNaPasta(PastaPrograma(), QStringLiteral("kestor.ini"));
    if (QFileInfo::exists(caminho)) {
        const QStringList linhas = LeLinhasArquivoTexto(caminho);
        m_LocalServidor = linhas.value(0);
        // An empty first line would send the program to the root of the file system for "conexao.dat", and bytes
        // that are no text would reach the terminal as they are in the message about it.
        const QString problema = ProblemaPastaServidor(linhas);
        if (problema.isEmpty())
            return true;
        // A rejected first line is not kept, so a later AbriArqDat will not look for "conexao.dat"
        // in that place.
        m_LocalServidor.clear();
        RelataErroInicio(QStringLiteral("O arquivo [%1] %2: a sua primeira linha deve trazer a pasta do arquivo "
                                        "conexao.dat.")
                             .arg(caminho, problema));
        return false;
    }
    QString pasta;
    if (TfrmLocalServidor::Pergunta(pasta)) {
        m_LocalServidor = pasta;
        // The chosen folder becomes the only line of a new "kestor.ini", so the question is not
        // asked again on later starts.
        GravaLinhasArquivoTexto(caminho, {pasta});
        return true;
    }
    RelataErroInicio(kErro2001.arg(caminho));
    return false;
}

bool TAplicacao::AbriArqDat()
{
    const QString caminho = ArquivoNaPasta(m_LocalServidor, QStringLiteral("conexao.dat"));
    bool lido = false;
    if (QFileInfo::exists(caminho)) {
        // DATABASE and ESPELHADO keep only the first value found, so they are cleared before each
        // read or a second read would keep the old values. No key read here sets Porta, so it is
        // always "211" after a successful read.
        m_UsuarioPadraoFirebird = true;
        m_Porta.clear();
        m_DataBase.clear();
        m_Espelhado.clear();
        for (const QString &linha : LeLinhasArquivoTexto(caminho))
            LeLinhaConfiguracao(linha);
        if (m_Porta.isEmpty())
            m_Porta = QStringLiteral("211");
        lido = true;
    } else {
        // When the file is missing, the update-folder files are still read below, using whatever
        // DirAtualizacao already holds, and false is returned.
        RelataErroInicio(kErro2001.arg(caminho));
    }

    if (!m_DirAtualizacao.isEmpty()) {
        const QString senha = ArquivoNaPasta(m_DirAtualizacao, QStringLiteral("senhabd.dat"));
        if (QFileInfo::exists(senha))
            m_SenhadoBanco = TextoEmbaralhado(LePrimeiraLinhaArquivoTexto(senha));
        const QString memoria = ArquivoNaPasta(m_DirAtualizacao, QStringLiteral("memoria.txt"));
        if (QFileInfo::exists(memoria)) {
            const QString linha = LePrimeiraLinhaArquivoTexto(memoria);
            if (linha.contains(QLatin1String("[MEMORIA]")))
                m_PctMaxMemoriaUsada = PercentualMemoria(linha.mid(linha.indexOf(QLatin1Char('=')) + 1, 100));
        }
    }
    return lido;
}

QString TAplicacao::ProblemaConfiguracaoBanco() const
{
    const QString arquivo = ArquivoNaPasta(m_LocalServidor, QStringLiteral("conexao.dat"));
    const QString kind = m_BancoDados.trimmed();
    // The checks run in a fixed order and the first failure is the one reported; the kind is
    // compared after trimming and is case-sensitive, so "oracle" is reported as unknown.
    if (kind.isEmpty())
        return QStringLiteral("A chave [BANCODADOS] não foi informada em [%1].").arg(arquivo);
    static const QStringList conhecidos = {QStringLiteral("INTERBASE"), QStringLiteral("SQLSERVER"),
                                           QStringLiteral("ORACLE"), QStringLiteral("DB2")};
    if (!conhecidos.contains(kind))
        return QStringLiteral("[BANCODADOS]=%1 em [%2] não é um tipo de banco de dados conhecido (INTERBASE, "
                              "SQLSERVER, ORACLE ou DB2).")
            .arg(kind, arquivo);
    if (m_DataBase.trimmed().isEmpty())
        return QStringLiteral("A chave [DATABASE] não foi informada em [%1].").arg(arquivo);
    return {};
}

QString TAplicacao::CausaFalhaConexao(const QString &mensagemDriver) const
{
    const QString configuracao = ProblemaConfiguracaoBanco();
    return configuracao.isEmpty() ? mensagemDriver : configuracao;
}

void TAplicacao::LeLinhaConfiguracao(const QString &linha)
{
    // Only lines that begin with "//" in the first column are skipped; indented ones are still
    // read.
    if (linha.startsWith(QLatin1String("//")))
        return;
    // The text after the first "=" (the whole line when it has none), cut to the key's width.
    const qsizetype inicio = linha.indexOf(QLatin1Char('=')) + 1;
    const auto valor = [&](int largura) { return linha.mid(inicio, largura); };
    const auto tem = [&](const char *chave) { return linha.contains(QLatin1String(chave)); };

    // Keys are found anywhere in the line and are case-sensitive. One line may match several
    // branches: "[DATABASE]=x" sets DataBase and is also appended to lstServers.
    if (tem("[BANCODADOS]"))
        m_BancoDados = valor(20);
    if (tem("[DATABASE]") && m_DataBase.isEmpty())
        m_DataBase = valor(100);
    if (tem("[ESPELHADO]") && m_Espelhado.isEmpty())
        m_Espelhado = valor(100);
    if (tem("[DESENVOLVIMENTO]") && m_Desenvolvimento.isEmpty())
        m_Desenvolvimento = valor(100);
    if (tem("[URL_AZURE]") && m_URLAzure.isEmpty())
        m_URLAzure = valor(150);
    // This key and URL_API_VORN are taken only while URL_AZURE is still empty, so they are ignored
    // when a URL_AZURE line comes earlier in the file.
    if (tem("[AutenticaVornDMS]") && m_URLAzure.isEmpty())
        m_AutenticaVornDMS = valor(150) == QLatin1String("True");
    if (tem("[URL_API_VORN]") && m_URLAzure.isEmpty())
        m_URL_API_VORN = valor(150);
    if (tem("[DATABASE]="))
        m_lstServers << valor(150);
    if (tem("[REDIRECIONADOR]"))
        m_Redirecionador = valor(100);
    if (tem("[USUARIO_ORACLE]"))
        m_UsuarioOracle = valor(100);
    // An unreadable value gives -1.
    if (tem("[TEMPO_LOCK]"))
        m_TempoLock = InteiroOu(valor(100), -1);
    if (tem("[LOGINPADRAO]"))
        m_LoginPadrao = valor(100);
    if (tem("[SENHAPADRAO]"))
        m_SenhaPadrao = valor(100);
    if (tem("[DIRATUALIZACAO]"))
        m_DirAtualizacao = valor(100);
    if (tem("[DIRATUALIZACAOSCRIPT]"))
        m_DirAtualizacaoScript = valor(100);
    if (tem("[EDITOR]"))
        m_EditorPadrao = valor(100);
    if (tem("[USUARIOPADRAOFIREBIRD]"))
        m_UsuarioPadraoFirebird = valor(3).trimmed().toUpper() != QLatin1String("NAO");
    if (tem("[MODULO_DANFE]"))
        m_ModuloDanfe = valor(100);
    if (tem("[MEMORIA]"))
        m_PctMaxMemoriaUsada = PercentualMemoria(valor(100));
    if (tem("[IDIOMA]")) {
        const QString texto = valor(100).trimmed();
        if (!LeInteiro(texto, m_Idioma))
            throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    }
    if (tem("[NAVEGADOR]"))
        m_NavegadorPadrao = valor(100);
    if (tem("[MONITORSQL]"))
        m_MonitorSQLNaAbertura = valor(100).trimmed() == QLatin1String("S");
    if (tem("[ABRIR_MENUSWEB_NODESKTOP]"))
        m_AbrirMenusWebNoDesktop = valor(100).trimmed() == QLatin1String("S");
}

} // namespace ombrexa
