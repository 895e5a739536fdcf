#include "app/telas/menu_banco.h"

#include "app/aplicacao.h"
#include "app/consulta_banco.h"
#include "util/lancador.h"
#include "util/mensagens.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSqlRecord>
#include <algorithm>

namespace ombrexa {

namespace {

constexpr int kEntradaJanelas = 980000;

int Numero(const QSqlRecord &r, const char *campo)
{
    return r.value(QString::fromLatin1(campo)).toInt();
}
QString Texto(const QSqlRecord &r, const char *campo)
{
    return r.value(QString::fromLatin1(campo)).toString().trimmed();
}
bool Separador(const QSqlRecord &r)
{
    return Texto(r, "DES_MENU") == QLatin1String("-");
}

bool Contem(const TIntList &lista, qint64 valor)
{
    int posicao = 0;
    return lista.Find(valor, posicao);
}

void AcrescentaOrdenado(TIntList &lista, qint64 valor)
{
    if (Contem(lista, valor))
        return;
    lista.Add(valor);
    lista.Sort();
}

} // namespace

TMenuBanco::TMenuBanco(QMenuBar &barra, TAplicacao &apl, IConsultaBanco &consulta, QLabel *painelHint, QObject *owner)
    : QObject(owner), m_barra(barra), m_apl(apl), m_consulta(consulta), m_painelHint(painelHint)
{
    connect(&m_barra, &QMenuBar::hovered, this, [this](QAction *a) { DisplayHint(a->statusTip()); });
}

bool TMenuBanco::Exibido(int menu)
{
    static const int avulsos[] = {10000, 12000, 14000, 14500, 16000, 18900, 19000, 220003};
    return (menu >= 220005 && menu <= 230000) || menu >= 979999 ||
           std::find(std::begin(avulsos), std::end(avulsos), menu) != std::end(avulsos);
}

QString TMenuBanco::ComandoNivel(QAction *pai, bool primeiroFilho) const
{
    const QString p = pai ? QStringLiteral(" = ") + QString::number(pai->data().toInt()) : QStringLiteral(" is null ");
    if (m_apl.GrupoUsu() != 0) {
        QString sql = QStringLiteral("select M.MENU, M.MENU_PAI, M.DES_MENU, M.TIPO, M.PROGRAMA from  GER_MENU M, "
                                     "GER_USUARIO_MENU U where M.MENU     = U.MENU and   M.MENU_PAI ") +
                      p + QStringLiteral(" and   U.EMPRESA  = ") + QString::number(m_apl.Empresa()) +
                      QStringLiteral(" and   U.REVENDA  = ") + QString::number(m_apl.Revenda()) +
                      QStringLiteral(" and   U.USUARIO  = ") + QString::number(m_apl.Usuario()) +
                      QStringLiteral(" and   M.ATIVO    = 'S'");
        // An empty always-visible list would make the in-list invalid SQL: the group's own rights alone apply.
        if (m_apl.LstMenuSempreVisivel().isEmpty())
            return sql;
        QStringList numeros;
        for (qint64 n : m_apl.LstMenuSempreVisivel())
            numeros << QString::number(n);
        const QString l = QStringLiteral(" in (") + numeros.join(QLatin1Char(',')) + QLatin1Char(')');
        sql += QStringLiteral(" union select M.MENU, M.MENU_PAI, M.DES_MENU, M.TIPO, M.PROGRAMA from  GER_MENU M "
                              "where M.MENU_PAI ") +
               p + QStringLiteral(" and   M.ATIVO      = 'S'");
        sql += primeiroFilho ? QStringLiteral(" and   M.MENU") + l
                             : QStringLiteral(" and  (M.MENU") + l + QStringLiteral("   or  M.DES_MENU   = '-')");
        return sql;
    }
    if (m_apl.Usuario() != 0)
        return QStringLiteral("select MENU, MENU_PAI, DES_MENU, TIPO, PROGRAMA from  GER_MENU  where MENU_PAI ") + p +
               QStringLiteral(" and   ATIVO = 'S' order by MENU");
    return QStringLiteral("select MENU, MENU_PAI, DES_MENU, TIPO, PROGRAMA from  GER_MENU where MENU_PAI ") + p +
           QStringLiteral(" order by MENU");
}

QList<QSqlRecord> TMenuBanco::Linhas(QAction *pai, bool primeiroFilho) const
{
    QList<QSqlRecord> linhas = m_consulta.Consulta(ComandoNivel(pai, primeiroFilho));
    // The level's rows are kept in MENU order on this side (the union has no order of its own).
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const QSqlRecord &a, const QSqlRecord &b) { return Numero(a, "MENU") < Numero(b, "MENU"); });
    return linhas;
}

QAction *TMenuBanco::Item(int menu) const
{
    return m_barra.findChild<QAction *>(QStringLiteral("mni") + QString::number(menu));
}

QMenu *TMenuBanco::SubMenu(QAction *pai)
{
    if (!pai->menu()) {
        auto *submenu = new QMenu(&m_barra);
        connect(submenu, &QMenu::hovered, this, [this](QAction *a) { DisplayHint(a->statusTip()); });
        pai->setMenu(submenu);
    }
    return pai->menu();
}

void TMenuBanco::Acrescenta(QAction *pai, QAction *item)
{
    if (pai)
        SubMenu(pai)->addAction(item);
    else
        m_barra.addAction(item);
}

QAction *TMenuBanco::CriaItem(QAction *pai, const QSqlRecord &linha)
{
    const int menu = Numero(linha, "MENU");
    auto *item = new QAction(Texto(linha, "DES_MENU"), &m_barra);
    item->setObjectName(QStringLiteral("mni") + QString::number(menu));
    item->setData(menu);
    item->setStatusTip(QStringLiteral("MenuOpcao:") + QString::number(menu));
    item->setSeparator(Separador(linha));
    Acrescenta(pai, item);
    AcrescentaOrdenado(lstMenus, menu);
    if (item->isSeparator())
        return item;

    // Handlers, a later rule overriding an earlier one.
    const QString tipo = Texto(linha, "TIPO");
    const bool temPrograma = !Texto(linha, "PROGRAMA").isEmpty();
    enum class Acao { Nenhuma, Variavel, Nivel, Fixo } acao = Acao::Nenhuma;
    if (tipo == QLatin1String("V") && temPrograma)
        acao = Acao::Variavel;
    if (menu == kEntradaJanelas)
        acao = Acao::Nivel;
    if (AdicionaPrimeiroFilho(item))
        acao = Acao::Nivel;
    else if (tipo == QLatin1String("F"))
        acao = Acao::Fixo;
    else if (temPrograma)
        acao = Acao::Variavel;

    switch (acao) {
    case Acao::Variavel:
        connect(item, &QAction::triggered, this, [this, item] { mniItemVariavelClick(item); });
        break;
    case Acao::Fixo:
        connect(item, &QAction::triggered, this, [this, menu] {
            if (mniItemFixoClick)
                mniItemFixoClick(menu);
        });
        break;
    case Acao::Nivel:
        // The platform calls the handler when the sub-menu is about to open: each level is completed then.
        connect(SubMenu(item), &QMenu::aboutToShow, this, [this, item] { MenuPrincipalHighlighted(item); });
        break;
    case Acao::Nenhuma:
        break;
    }
    return item;
}

void TMenuBanco::MontaMenu(QAction *item)
{
    bool ultimoSeparador = true;
    for (const QSqlRecord &linha : Linhas(item, false)) {
        const int menu = Numero(linha, "MENU");
        if (!Exibido(menu) || (Separador(linha) && ultimoSeparador) || Contem(lstMenus, menu))
            continue;
        CriaItem(item, linha);
        ultimoSeparador = Separador(linha);
    }
    AcrescentaOrdenado(lstPossuiTodosFilhos, item ? item->data().toInt() : 0);
}

bool TMenuBanco::AdicionaPrimeiroFilho(QAction *item)
{
    for (const QSqlRecord &linha : Linhas(item, true)) {
        const int menu = Numero(linha, "MENU");
        if (menu == 220004 || Separador(linha) || Contem(lstMenus, menu))
            continue;
        CriaItem(item, linha);
        return true;
    }
    return false;
}

void TMenuBanco::MenuPrincipalHighlighted(QAction *item)
{
    if (!Contem(lstPossuiTodosFilhos, item->data().toInt()))
        MontaMenu(item);
}

void TMenuBanco::mniItemVariavelClick(QAction *item)
{
    const int menu = item->data().toInt();
    const QList<QSqlRecord> linhas =
        m_consulta.Consulta(QStringLiteral("select * from GER_MENU where MENU = ?"), {menu});
    if (linhas.isEmpty()) {
        MensagemDlg(QStringLiteral("[Erro 2013] Programa não foi encontrado."), TMsgDlgType::mtError, mbOK);
        return;
    }
    const QString programa = Texto(linhas.first(), "PROGRAMA");
    // The row holds a command line ("/opt/x/prog --base 2"): it is split as a shell would split it, quotes
    // included, and started without a shell, so nothing in it is ever interpreted.
    QStringList argumentos = QProcess::splitCommand(programa);
    const QString executavel = argumentos.isEmpty() ? QString() : argumentos.takeFirst();
    if (menu == 40001 || menu == 100001) {
        // These programs read the login's user and password from their command line; it is never logged.
        const QPair<QString, QString> login = CredenciaisLogin ? CredenciaisLogin() : QPair<QString, QString>();
        argumentos << login.first << login.second;
    } else {
        argumentos << QProcess::splitCommand(Texto(linhas.first(), "PARAMETROS"));
    }
    if (executavel.isEmpty() || !IniciaPrograma(executavel, argumentos))
        MensagemDlg(QStringLiteral("[Erro 2014] Programa não encontrado no Diretório: [%1]. \r\nAcesse: Configuração "
                                   "> Cadastros > Menus/Usuários > Manutenção de Menus.\r\nEncontre a aplicação "
                                   "desejada e Ajuste o diretório correspondente à localização correta do programa.")
                        .arg(programa),
                    TMsgDlgType::mtError, mbOK);
}

void TMenuBanco::DisplayHint(const QString &hint)
{
    if (!m_painelHint)
        return;
    const int barra = hint.indexOf(QLatin1Char('|'));
    const QString longo = barra < 0 ? hint : hint.mid(barra + 1);
    m_painelHint->setText(longo.left(10) == QLatin1String("MenuOpcao:") ? longo.mid(10, 20) : QString());
}

} // namespace ombrexa
