/*
 * Supplies the Portuguese texts of the user interface from two tables. kTabela pairs an English
 * key with its Portuguese text under a group; it is read by the TextoPortugues lookups or walked
 * whole through TabelaTextosPortugues. kTextosQt answers Qt's own widgets through
 * TradutorPortugues, keyed by Qt's translation context and source text. InstalaTextosPortugues
 * sets the Brazilian Portuguese locale and, once a QCoreApplication exists, installs Qt's
 * published translation and then TradutorPortugues. The translator and its lookup map are each
 * created once and shared by every later lookup.
 */
#include "app/textos_portugues.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>

namespace ombrexa {

namespace {

// Entries are read in order and the lookups by key stop at the first match. Where a key appears
// more than once, across groups or within one (as "AND", "True", "Ready" or "&Close"), only the
// first entry's text comes back from them; the later ones reach only code that walks the table.
// Keys are compared exactly, case and '&' included, so "today" and "Today" are separate entries.
const TTextoInterface kTabela[] = {
    {TGrupoTextos::FiltroGrade, u"equals", u"igual a"},
    {TGrupoTextos::FiltroGrade, u"does not equal", u"diferente de"},
    {TGrupoTextos::FiltroGrade, u"is less than", u"menor que"},
    {TGrupoTextos::FiltroGrade, u"is less than or equal to", u"menor ou igual a"},
    {TGrupoTextos::FiltroGrade, u"is greater than", u"maior que"},
    {TGrupoTextos::FiltroGrade, u"is greater than or equal to", u"maior ou igual a"},
    {TGrupoTextos::FiltroGrade, u"like", u"like (SQL)"},
    {TGrupoTextos::FiltroGrade, u"not like", u"not like (SQL)"},
    {TGrupoTextos::FiltroGrade, u"between", u"entre"},
    {TGrupoTextos::FiltroGrade, u"not between", u"não entre"},
    {TGrupoTextos::FiltroGrade, u"in", u"em"},
    {TGrupoTextos::FiltroGrade, u"not in", u"não em"},
    {TGrupoTextos::FiltroGrade, u"is yesterday", u"foi ontem"},
    {TGrupoTextos::FiltroGrade, u"is today", u"é hoje"},
    {TGrupoTextos::FiltroGrade, u"is tomorrow", u"será amanhã"},
    {TGrupoTextos::FiltroGrade, u"is last 7 days", u"Últimos 7 días"},
    {TGrupoTextos::FiltroGrade, u"is last week", u"é a última semana"},
    {TGrupoTextos::FiltroGrade, u"is last 14 days", u"Últimos 14 días"},
    {TGrupoTextos::FiltroGrade, u"is last two weeks", u"Últimas 2 semanas"},
    {TGrupoTextos::FiltroGrade, u"is last 30 days", u"Últimos 30 días"},
    {TGrupoTextos::FiltroGrade, u"is last month", u"é o último mês"},
    {TGrupoTextos::FiltroGrade, u"is last year", u"foi ano passado"},
    {TGrupoTextos::FiltroGrade, u"is past", u"Pasado"},
    {TGrupoTextos::FiltroGrade, u"is this week", u"é esta semana"},
    {TGrupoTextos::FiltroGrade, u"is this month", u"é este mês"},
    {TGrupoTextos::FiltroGrade, u"is this year", u"é este ano"},
    {TGrupoTextos::FiltroGrade, u"is next 7 days", u"Próximos 7 días"},
    {TGrupoTextos::FiltroGrade, u"is next week", u"é semana seguinte"},
    {TGrupoTextos::FiltroGrade, u"is next 14 days", u"Próximos 14 días"},
    {TGrupoTextos::FiltroGrade, u"is next two weeks", u"Próximas 2 semanas"},
    {TGrupoTextos::FiltroGrade, u"is next 30 days", u"Próximos 30 días"},
    {TGrupoTextos::FiltroGrade, u"is next month", u"é mês seguinte"},
    {TGrupoTextos::FiltroGrade, u"is next year", u"é próximo ano"},
    {TGrupoTextos::FiltroGrade, u"is future", u"Futuro"},
    {TGrupoTextos::FiltroGrade, u"and", u"e"},
    {TGrupoTextos::FiltroGrade, u"or", u"ou"},
    {TGrupoTextos::FiltroGrade, u"not", u"não"},
    {TGrupoTextos::FiltroGrade, u"blank", u"vazio"},
    {TGrupoTextos::FiltroGrade, u"is blank", u"é vazio"},
    {TGrupoTextos::FiltroGrade, u"is not blank", u"não é vazio"},
    {TGrupoTextos::FiltroGrade, u"begins with", u"começa com"},
    {TGrupoTextos::FiltroGrade, u"does not begin with", u"não começa com"},
    {TGrupoTextos::FiltroGrade, u"ends with", u"termina com"},
    {TGrupoTextos::FiltroGrade, u"does not end with", u"não termina com"},
    {TGrupoTextos::FiltroGrade, u"contains", u"contém"},
    {TGrupoTextos::FiltroGrade, u"does not contain", u"não contém"},
    {TGrupoTextos::FiltroGrade, u"(All)", u"(Todos)"},
    {TGrupoTextos::FiltroGrade, u"(Custom...)", u"(Filtro...)"},
    {TGrupoTextos::FiltroGrade, u"(Blanks)", u"(Vazios)"},
    {TGrupoTextos::FiltroGrade, u"(NonBlanks)", u"(Não Vazios)"},
    {TGrupoTextos::ConstrutorFiltro, u"AND", u"E"},
    {TGrupoTextos::ConstrutorFiltro, u"OR", u"OU"},
    {TGrupoTextos::ConstrutorFiltro, u"NOT AND", u"E NÃO"},
    {TGrupoTextos::ConstrutorFiltro, u"NOT OR", u"OU NÃO"},
    {TGrupoTextos::ConstrutorFiltro, u"Filter", u"Filtro"},
    {TGrupoTextos::ConstrutorFiltro, u"Add &Condition", u"Adicionar &Condição"},
    {TGrupoTextos::ConstrutorFiltro, u"Add &Group", u"Agregar &Grupo"},
    {TGrupoTextos::ConstrutorFiltro, u"&Remove Row", u"&Remover Coluna"},
    {TGrupoTextos::ConstrutorFiltro, u"Clear &All", u"Limpar &Tudo"},
    {TGrupoTextos::ConstrutorFiltro, u"press the button to add a new condition", u"pressione o botão para adicionar uma nova condição"},
    {TGrupoTextos::ConstrutorFiltro, u"applies to the following conditions", u"Aplicar as seguintes condições"},
    {TGrupoTextos::ConstrutorFiltro, u"<root>", u"<raíz>"},
    {TGrupoTextos::ConstrutorFiltro, u"<empty>", u"<vazio>"},
    {TGrupoTextos::ConstrutorFiltro, u"Can't build filter from source", u"Não pode construir filtro com esta origem"},
    {TGrupoTextos::ConstrutorFiltro, u"Custom Filter", u"Filtro Personalizado"},
    {TGrupoTextos::ConstrutorFiltro, u"Invalid value", u"Valor inválido"},
    {TGrupoTextos::ConstrutorFiltro, u"Use", u"Usar"},
    {TGrupoTextos::ConstrutorFiltro, u"to represent any single character", u" para representar um único caracter"},
    {TGrupoTextos::ConstrutorFiltro, u"to represent any series of characters", u" para representar qualquer série de caracteres"},
    {TGrupoTextos::ConstrutorFiltro, u"AND", u"E"},
    {TGrupoTextos::ConstrutorFiltro, u"OR", u"OU"},
    {TGrupoTextos::ConstrutorFiltro, u"Show rows where:", u"Mostrar coluna a onde:"},
    {TGrupoTextos::ConstrutorFiltro, u"Filter builder", u"Construtor de Filtro"},
    {TGrupoTextos::ConstrutorFiltro, u"untitled.flt", u"semnome.flt"},
    {TGrupoTextos::ConstrutorFiltro, u"Open an existing filter", u"Abrir un filtro existente"},
    {TGrupoTextos::ConstrutorFiltro, u"Save the active filter to file", u"Gravar o filtro ativo em arquivo"},
    {TGrupoTextos::ConstrutorFiltro, u"&Save As...", u"&Gravar..."},
    {TGrupoTextos::ConstrutorFiltro, u"&Open...", u"&Abrir..."},
    {TGrupoTextos::ConstrutorFiltro, u"&Apply", u"&Aplicar"},
    {TGrupoTextos::ConstrutorFiltro, u"OK", u"Ok"},
    {TGrupoTextos::ConstrutorFiltro, u"Cancel", u"Cancelar"},
    {TGrupoTextos::ConstrutorFiltro, u"flt", u"flt"},
    {TGrupoTextos::ConstrutorFiltro, u"Filters (*.flt)|*.flt", u"Filtros (*.flt)|*.flt"},
    {TGrupoTextos::VisaoGrade, u"You cannot create recursive levels", u"Não se podem criar níveis recursivos"},
    {TGrupoTextos::VisaoGrade, u"Delete record?", u"Apagar registo?"},
    {TGrupoTextos::VisaoGrade, u"Delete all selected records?", u"Apagar todos os registos selecionados?"},
    {TGrupoTextos::VisaoGrade, u"<No data to display>", u"<Não existem dados para visualizar>"},
    {TGrupoTextos::VisaoGrade, u"Click here to define a filter", u"Pressione aqui para definir um filtro"},
    {TGrupoTextos::VisaoGrade, u"Click here to add a new row", u"Pressione aqui para inserir uma nova linha"},
    {TGrupoTextos::VisaoGrade, u"<Filter is Empty>", u"<Filtro Vazio>"},
    {TGrupoTextos::VisaoGrade, u"Customization", u"Personalização"},
    {TGrupoTextos::VisaoGrade, u"Columns", u"Colunas"},
    {TGrupoTextos::VisaoGrade, u"Drag a column header here to group by that column", u"Arraste o título de uma coluna aqui para agrupar por essa coluna"},
    {TGrupoTextos::VisaoGrade, u"Apply Filter", u"Aplicar filtro"},
    {TGrupoTextos::VisaoGrade, u"Customize...", u"Personalizar..."},
    {TGrupoTextos::VisaoGrade, u"Click here to show/hide/move columns", u"Pressione aqui para selecionar as colunas visíveis"},
    {TGrupoTextos::VisaoGrade, u"Clear", u"Limpar"},
    {TGrupoTextos::VisaoGrade, u"Enter text to search...", u"Informe um texto para busca..."},
    {TGrupoTextos::VisaoGrade, u"Bands", u"Bandas"},
    {TGrupoTextos::VisaoGrade, u"Click here to show/hide/move bands", u"Pressione aqui para selecionar as bandas visíveis"},
    {TGrupoTextos::VisaoGrade, u"Rows", u"Linhas"},
    {TGrupoTextos::VisaoGrade, u"Missing an intermediary component!\r\nPlease add a %s component to the form.", u"Omitiu um componente intermediário!"},
    {TGrupoTextos::VisaoGrade, u"cxGrid does not exist", u"cxGrid não existe"},
    {TGrupoTextos::VisaoGrade, u"Component does not exist", u"O componente não existe"},
    {TGrupoTextos::VisaoGrade, u"Import error", u"Erro ao importar"},
    {TGrupoTextos::VisaoGrade, u"Grid view does not exist", u"Não existe a vista da grid"},
    {TGrupoTextos::VisaoGrade, u"ExtLookupComboBox|Represents an ultra-advanced lookup using the QuantumGrid as its drop down control", u"ExtLookupComboBox|Representa um ultra avançado controle de busca (lookup) usando a QuantumGrid como seu controle de distribuição"},
    {TGrupoTextos::VisaoGrade, u"Data Levels:", u"Níveis"},
    {TGrupoTextos::VisaoGrade, u"select value", u"Selecione um valor"},
    {TGrupoTextos::Impressao, u"&Delete...", u"E&xcluir..."},
    {TGrupoTextos::Impressao, u"&Browse...", u"&Listar..."},
    {TGrupoTextos::Impressao, u"Pre&view...", u"&Visualizão..."},
    {TGrupoTextos::Impressao, u"Move &Up", u"Move para &cima"},
    {TGrupoTextos::Impressao, u"Add and D&esign Report...", u"Adicionar and proj&etar Relatório..."},
    {TGrupoTextos::Impressao, u"&Caption:", u"&Descrição:"},
    {TGrupoTextos::Impressao, u"E&ven Font...", u"Fontes Pares..."},
    {TGrupoTextos::Impressao, u"&Border Color:", u"Corda da &Borda:"},
    {TGrupoTextos::Impressao, u"Miscellaneous", u"Variados"},
    {TGrupoTextos::Impressao, u"Transparent &Graphics", u"Gráficos Transparentes "},
    {TGrupoTextos::Impressao, u"Pink", u"Rosa-choque"},
    {TGrupoTextos::Impressao, u"Indigo", u"Azul marinho"},
    {TGrupoTextos::Impressao, u"&Foreground", u"plano de &frente"},
    {TGrupoTextos::Impressao, u"Light vertical", u"Vetical clara"},
    {TGrupoTextos::Impressao, u"Paper bag", u"Tela de pintura"},
    {TGrupoTextos::Impressao, u"Purple mesh", u"Mármore roxo"},
    {TGrupoTextos::Impressao, u"Enter page number and/or page ranges\r\nseparated by commas. For example: 1,3,5-12.", u"Entre com o número da página e/ou faixa de páginas\n\rseparadas por vírgulas. Por exemplo: 1,3,5-12."},
    {TGrupoTextos::Impressao, u"Printer is currently printing.\r\nPlease wait.", u"A impressora está imprimindo no momento.\n\rPor favor aguarde."},
    {TGrupoTextos::Impressao, u"Ready", u"Pronta"},
    {TGrupoTextos::Impressao, u"Gutter", u"Canal"},
    {TGrupoTextos::Impressao, u"Building report: Completed %d%%", u"Construindo relatório: %d%% Completo"},
    {TGrupoTextos::Impressao, u"&Close", u"&Sair"},
    {TGrupoTextos::Impressao, u"&Close", u"Fe&char"},
    {TGrupoTextos::Impressao, u"&First Page", u"&Primeira páginas"},
    {TGrupoTextos::Impressao, u"&Previous Page", u"Páginas &anterior"},
    {TGrupoTextos::Impressao, u"Insert Page Number", u"Inserir nuneração de página"},
    {TGrupoTextos::Impressao, u"Insert Number of Pages", u"Insert total de páginas"},
    {TGrupoTextos::Impressao, u"Fit to Page Width", u"Reduzir para caber"},
    {TGrupoTextos::Impressao, u"Header/Footer Background", u"Header/Footer Background"},
    {TGrupoTextos::Impressao, u"Ready", u"Pronto"},
    {TGrupoTextos::Impressao, u"Number &Format:", u"Número de página:"},
    {TGrupoTextos::Impressao, u"&Large Toolbar Buttons", u"Ícones de Barras de Ferranentas &Largos"},
    {TGrupoTextos::Impressao, u"&Header / Footer", u"&Cabeçalho\\Rodapé"},
    {TGrupoTextos::Impressao, u"&Scaling", u"&Tamanho"},
    {TGrupoTextos::Impressao, u"&Width:", u"&Página:"},
    {TGrupoTextos::Impressao, u"&Adjust To:", u"&Adustar para:"},
    {TGrupoTextos::Impressao, u"Created By ", u"criado por "},
    {TGrupoTextos::Impressao, u"Page # of Pages #", u"Página # de # Página(s)"},
    {TGrupoTextos::Impressao, u"Page # of Pages #", u"Páginas # de # Página(s)"},
    {TGrupoTextos::Impressao, u"View", u"Grade"},
    {TGrupoTextos::Impressao, u"&Caption", u"&Descrição da Grade"},
    {TGrupoTextos::Impressao, u"Count = 0", u"Contagem= 0"},
    {TGrupoTextos::Impressao, u"Content Even Rows", u"Conteúdo"},
    {TGrupoTextos::Impressao, u"Group", u"Grupos"},
    {TGrupoTextos::Impressao, u"in", u"\""},
    {TGrupoTextos::Impressao, u"Component \"%s\" not supported by TdxComponentPrinter", u"Component \"%s\" not supported by TdxComponentPrinter"},
    {TGrupoTextos::Impressao, u"Component \"%s\" not supported by TdxComponentPrinter", u"Component \"%s\" not supported by TdxComponentPrinter"},
    {TGrupoTextos::Logicos, u"True", u"Sim"},
    {TGrupoTextos::Logicos, u"False", u"Não"},
    {TGrupoTextos::Logicos, u"True", u"Sim"},
    {TGrupoTextos::Logicos, u"False", u"Não"},
    {TGrupoTextos::Logicos, u"True", u"Sim"},
    {TGrupoTextos::Logicos, u"False", u"Não"},
    {TGrupoTextos::Logicos, u"True", u"Sim"},
    {TGrupoTextos::Logicos, u"False", u"Não"},
    {TGrupoTextos::GraficoGrade, u"%s for %s is %s", u"%s para %s é %s"},
    {TGrupoTextos::GraficoGrade, u"Customize Chart", u"Personalizar Gráfico"},
    {TGrupoTextos::GraficoGrade, u"No diagram", u"Não definido"},
    {TGrupoTextos::GraficoGrade, u"Column diagram", u"Gráfico de Colunas"},
    {TGrupoTextos::GraficoGrade, u"Bar diagram", u"Gráfico de Barras"},
    {TGrupoTextos::GraficoGrade, u"Line diagram", u"Gráfico de Linhas"},
    {TGrupoTextos::GraficoGrade, u"Area diagram", u"Gráfico de Área"},
    {TGrupoTextos::GraficoGrade, u"Pie diagram", u"Gráfico de Pizza"},
    {TGrupoTextos::GraficoGrade, u"Series", u"Séries"},
    {TGrupoTextos::GraficoGrade, u"Sort by:", u"Ordenar por:"},
    {TGrupoTextos::GraficoGrade, u"<none series>", u"<sem série>"},
    {TGrupoTextos::GraficoGrade, u"Data Groups", u"Grupo de Dados"},
    {TGrupoTextos::GraficoGrade, u"Options", u"Opções"},
    {TGrupoTextos::EditorData, u"today", u"Hoje"},
    {TGrupoTextos::EditorData, u"tomorrow", u"Amanha"},
    {TGrupoTextos::EditorData, u"yesterday", u"Ontem"},
    {TGrupoTextos::EditorData, u"Sunday", u"Domingo"},
    {TGrupoTextos::EditorData, u"Monday", u"Segunda"},
    {TGrupoTextos::EditorData, u"Tuesday", u"Terça"},
    {TGrupoTextos::EditorData, u"Wednesday", u"Quarta"},
    {TGrupoTextos::EditorData, u"Thursday", u"Quinta"},
    {TGrupoTextos::EditorData, u"Friday", u"Sexta"},
    {TGrupoTextos::EditorData, u"Saturday", u"Sabado"},
    {TGrupoTextos::EditorData, u"first", u"1"},
    {TGrupoTextos::EditorData, u"second", u"2"},
    {TGrupoTextos::EditorData, u"third", u"3"},
    {TGrupoTextos::EditorData, u"fourth", u"4"},
    {TGrupoTextos::EditorData, u"fifth", u"5"},
    {TGrupoTextos::EditorData, u"sixth", u"6"},
    {TGrupoTextos::EditorData, u"seventh", u"7"},
    {TGrupoTextos::EditorData, u"bom", u"idm"},
    {TGrupoTextos::EditorData, u"eom", u"fdm"},
    {TGrupoTextos::EditorData, u"now", u"Agora"},
    {TGrupoTextos::EditorData, u"Clear", u"Limpar"},
    {TGrupoTextos::EditorData, u"Today", u"Hoje"},
    {TGrupoTextos::EditorData, u"Invalid Date", u"Data inválida"},
    {TGrupoTextos::EditorData, u"Now", u"Agora"},
    {TGrupoTextos::EditorData, u"Value out of bounds", u"Valor não permitido"},
    {TGrupoTextos::MenuEdicao, u"&Copy", u"Copiar"},
    {TGrupoTextos::MenuEdicao, u"Cu&t", u"Recortar"},
    {TGrupoTextos::MenuEdicao, u"&Delete", u"Apagar"},
    {TGrupoTextos::MenuEdicao, u"&Load...", u"Abrir..."},
    {TGrupoTextos::MenuEdicao, u"&Paste", u"Colar"},
    {TGrupoTextos::MenuEdicao, u"Save &As...", u"Salvar como..."},
};

// Qt's own texts by (context, English text). Where the table above states the role's replacement, it is used.
struct TTextoQt {
    // Qt's translation context for the text, read as Latin-1 both here and at lookup.
    const char *contexto;
    // Qt's English source text, with its '&' exactly as Qt passes it. The lookup reads the
    // incoming text as UTF-8 but this one as Latin-1, so these texts must stay ASCII for both
    // conversions to give the same key.
    const char *fonte;
    // The answer as UTF-16. All three fields point at literals that last the whole program.
    const char16_t *valor;
};

// A context or source text that differs from Qt's in any character is never asked for. In that
// case Qt's published translation, or the English text, shows instead.
const TTextoQt kTextosQt[] = {
    {"QPlatformTheme", "OK", u"OK"},
    {"QPlatformTheme", "&Yes", u"&Sim"},
    {"QPlatformTheme", "&No", u"&Não"},
    {"QPlatformTheme", "Cancel", u"&Cancelar"},
    {"QPlatformTheme", "Abort", u"&Abortar"},
    {"QPlatformTheme", "Retry", u"&Repetir"},
    {"QPlatformTheme", "Ignore", u"&Ignorar"},
    {"QPlatformTheme", "Yes to &All", u"Sim para &Todos"},
    {"QPlatformTheme", "N&o to All", u"Nã&o para Todos"},
    {"QPlatformTheme", "Help", u"A&juda"},
    {"QPlatformTheme", "Close", u"Fe&char"},
    {"QPlatformTheme", "Apply", u"&Aplicar"},
    {"QPlatformTheme", "Save", u"&Salvar"},
    {"QPlatformTheme", "Save All", u"Salvar &Todos"},
    {"QPlatformTheme", "Open", u"&Abrir"},
    {"QPlatformTheme", "Reset", u"&Reiniciar"},
    {"QPlatformTheme", "Restore Defaults", u"Restaurar &Padrões"},
    {"QPlatformTheme", "Discard", u"&Descartar"},
    {"QPlatformTheme", "Don't Save", u"&Não Salvar"},
    {"QPlatformTheme", "Close without Saving", u"Fechar sem Salvar"},
    {"QMessageBox", "Show Details...", u"Mostrar Detalhes..."},
    {"QMessageBox", "Hide Details...", u"Ocultar Detalhes..."},
    {"QPrintPreviewDialog", "Print Preview", u"Visualizar Impressão"},
    {"QPrintPreviewDialog", "Next page", u"Próxima página"},
    {"QPrintPreviewDialog", "Previous page", u"Páginas &anterior"},
    {"QPrintPreviewDialog", "First page", u"&Primeira páginas"},
    {"QPrintPreviewDialog", "Last page", u"Última página"},
    {"QPrintPreviewDialog", "Fit width", u"Reduzir para caber"},
    {"QPrintPreviewDialog", "Fit page", u"Página inteira"},
    {"QPrintPreviewDialog", "Zoom in", u"Aumentar zoom"},
    {"QPrintPreviewDialog", "Zoom out", u"Diminuir zoom"},
    {"QPrintPreviewDialog", "Portrait", u"Retrato"},
    {"QPrintPreviewDialog", "Landscape", u"Paisagem"},
    {"QPrintPreviewDialog", "Show single page", u"Uma página"},
    {"QPrintPreviewDialog", "Show facing pages", u"Duas páginas"},
    {"QPrintPreviewDialog", "Show overview of all pages", u"Todas as páginas"},
    {"QPrintPreviewDialog", "Print", u"Imprimir"},
    {"QPrintPreviewDialog", "Page setup", u"Configurar página"},
    {"QPrintPreviewDialog", "Export to PDF", u"Exportar para PDF"},
    {"QPrintPreviewDialog", "Export to PostScript", u"Exportar para PostScript"},
    {"QPrintPreviewDialog", "Page Setup", u"Configurar Página"},
    {"QPageSetupWidget", "Portrait", u"Retrato"},
    {"QPageSetupWidget", "Landscape", u"Paisagem"},
    {"QPageSetupWidget", "Centimeters (cm)", u"Centímetros (cm)"},
    {"QPageSetupWidget", "Millimeters (mm)", u"Milímetros (mm)"},
    {"QPageSetupWidget", "Inches (in)", u"Polegadas (in)"},
    {"QPageSetupWidget", "Points (pt)", u"Pontos (pt)"},
    {"QPrintDialog", "Print", u"Imprimir"},
    {"QAbstractPrintDialog", "Print", u"Imprimir"},
    {"QLineEdit", "&Undo", u"&Desfazer"},
    {"QLineEdit", "&Redo", u"&Refazer"},
    {"QLineEdit", "Cu&t", u"Recortar"},
    {"QLineEdit", "&Copy", u"Copiar"},
    {"QLineEdit", "&Paste", u"Colar"},
    {"QLineEdit", "Delete", u"Apagar"},
    {"QLineEdit", "Select All", u"Selecionar Tudo"},
    {"QWidgetTextControl", "&Undo", u"&Desfazer"},
    {"QWidgetTextControl", "&Redo", u"&Refazer"},
    {"QWidgetTextControl", "Cu&t", u"Recortar"},
    {"QWidgetTextControl", "&Copy", u"Copiar"},
    {"QWidgetTextControl", "&Paste", u"Colar"},
    {"QWidgetTextControl", "Delete", u"Apagar"},
    {"QWidgetTextControl", "Select All", u"Selecionar Tudo"},
};

const QHash<QString, QString> &MapaQt()
{
    // Built on the first call only and then read by every translate call. The language guarantees
    // this first build runs once, even if two threads arrive together.
    static const QHash<QString, QString> mapa = [] {
        QHash<QString, QString> m;
        for (const TTextoQt &t : kTextosQt)
            m.insert(QLatin1String(t.contexto) + QChar(u'\x1f') + QLatin1String(t.fonte), QString::fromUtf16(t.valor));
        return m;
    }();
    return mapa;
}

// The program's translator, owned by the application object. It is non-null once installed, which
// stops a second install.
TradutorPortugues *g_tradutor = nullptr;

} // namespace

// A view over the whole table in its own order, duplicates included. It stays valid for the whole
// program, since the table is static.
std::span<const TTextoInterface> TabelaTextosPortugues()
{
    return kTabela;
}

// Searches every group, so the first entry with this key decides. "in" gives FiltroGrade's entry
// and never Impressao's, and "Clear" gives VisaoGrade's. The search is linear over the whole table
// on every call.
QString TextoPortugues(const QString &chave)
{
    for (const TTextoInterface &t : kTabela)
        if (chave == QStringView(t.chave))
            return QString::fromUtf16(t.valor);
    // An unknown key comes back unchanged, so the caller always has a text to show.
    return chave;
}

// The same search restricted to one group. (Impressao, "in") reaches the entry that the lookup
// without a group never does, while (Impressao, "Ready") still gives the first of its two entries.
QString TextoPortugues(TGrupoTextos grupo, const QString &chave)
{
    for (const TTextoInterface &t : kTabela)
        if (t.grupo == grupo && chave == QStringView(t.chave))
            return QString::fromUtf16(t.valor);
    return chave;
}

// Only the context and source text form the key. The disambiguation and plural count are ignored,
// so every variant of a text gets the same answer.
QString TradutorPortugues::translate(const char *context, const char *sourceText, const char *, int) const
{
    // A null string, returned here or by value() for an absent key, counts for Qt as no answer.
    // The translators installed earlier are then asked.
    if (!context || !sourceText)
        return QString();
    return MapaQt().value(QLatin1String(context) + QChar(u'\x1f') + QString::fromUtf8(sourceText));
}

void InstalaTextosPortugues()
{
    // The default locale is set on every call, even before the application object exists. The
    // translators are installed only by the first call made after it exists.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_tradutor)
        return;
    // Qt's published translation covers the dialogs Qt builds itself (file and folder choosers, print preview,
    // page set-up); the program's own table, installed after it, is asked first and wins where both answer.
    auto *qt = new QTranslator(app);
    // QTranslator looks in Qt's translations folder for "qtbase", then "_", then each of the
    // locale's UI language names, trying the full Brazilian form before the shorter language-only
    // one.
    if (qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Created and installed even when Qt's file is missing, and also parented to the application.
    g_tradutor = new TradutorPortugues(app);
    QCoreApplication::installTranslator(g_tradutor);
}

} // namespace ombrexa
