/*
 * Builds, once at start-up, a table that gives each parent type an ordered list of rules, each
 * pairing a set of child types with a nesting action, and answers queries against it.
 * nestingAction accepts a comment under any parent. Otherwise it scans the parent's list front to
 * back and returns the action of the first rule whose set holds the child; with no match it
 * returns ACTION_MOVE_BEFORE. Where sets overlap, the earlier rule decides. Types given no list,
 * such as those of GROUP_EMPTY, move every non-comment child out.
 */
#include "libhtml/NestingRules.h"

#include "libbase/Literal.h"
#include "libdebug/Assert.h"

#include <initializer_list>

namespace tamrix {
namespace html {

namespace {

// Folds the listed types into one set by OR-ing single-type sets. An empty list gives an empty
// set, which the Action constructor refuses, and each listed type must lie in 0 to 93 for the set
// operations to accept it.
NodeTypes typesOf(std::initializer_list<NodeType> types)
{
    NodeTypes set;
    for (NodeType type : types)
        set |= NodeTypes(type);
    return set;
}

typedef base::Literal<std::vector<Action>> Rules;

} // namespace

Action::Action(const NodeTypes& group, NestingAction action) : group(group), action(action)
{
    // A rule with no child types could never match, so it is refused at construction.
    TAMRIX_ASSERT(!group.empty());
}

const NodeTypes GROUP_EMPTY = typesOf({AREA, BASE, BASEFONT, BR, COL, FRAME, HR, IMG, INPUT,
                                       ISINDEX, LINK, META, PARAM, PCDATA, COMMENT});

const NodeTypes GROUP_INLINE =
    typesOf({A,     ABBR,  ACRONYM, APPLET, B,    BASEFONT, BDO,      BIG,    BR,     BUTTON,
             CITE,  CODE,  DEL,     DFN,    EM,   FONT,     I,        IFRAME, IMG,    INPUT,
             INS,   KBD,   LABEL,   MAP,    OBJECT, Q,      S,        SAMP,   SCRIPT, SELECT,
             SMALL, SPAN,  STRIKE,  STRONG, SUB,  SUP,      TEXTAREA, TT,     U,      VAR});

const NodeTypes GROUP_BLOCK =
    typesOf({ADDRESS, BLOCKQUOTE, CENTER, DEL, DIR, DIV, DL, FIELDSET, FORM, H1, H2, H3, H4, H5,
             H6, HR, INS, ISINDEX, LI, MENU, NOFRAMES, NOSCRIPT, OL, P, PRE, TABLE, UL});

const NodeTypes GROUP_STRUCTURE = typesOf({DD, DT, TBODY, TD, TH, THEAD, TR});

// The complement of the empty set holds every type 0 to 93, so a rule with it matches whatever the
// earlier rules left.
const NodeTypes FALLBACK = ~NodeTypes();

// Starts with 94 empty lists, one per type 0 to 93; a type not assigned below keeps its empty
// list.
DescriptionByType::DescriptionByType() : std::vector<std::vector<Action>>(94)
{
    DescriptionByType& t = *this;
    const Action acceptText(PCDATA, ACTION_ACCEPT);
    const Action acceptInline(GROUP_INLINE, ACTION_ACCEPT);
    const Action acceptBlock(GROUP_BLOCK, ACTION_ACCEPT);

    t[DOCUMENT] = Rules()(Action(GROUP_STRUCTURE, ACTION_UNWRAP))(Action(FALLBACK, ACTION_ACCEPT));
    t[HTML] = Rules()(Action(BODY, ACTION_ACCEPT))(Action(FRAMESET, ACTION_ACCEPT))(
        Action(HEAD, ACTION_ACCEPT))(Action(HTML, ACTION_CLOSE_PARENT))(
        Action(FALLBACK, ACTION_ACCEPT));
    // HEAD has no fallback rule: a type outside its list, such as P, matches nothing and moves out
    // before the head.
    t[HEAD] = Rules()(Action(typesOf({BASE, ISINDEX, LINK, META, OBJECT, SCRIPT, STYLE, TITLE}),
                             ACTION_ACCEPT))(Action(HEAD, ACTION_CLOSE_PARENT));
    t[BODY] = Rules()(acceptText)(acceptInline)(acceptBlock)(Action(BODY, ACTION_CLOSE_PARENT));
    // The A rule comes first because acceptInline also holds A, so a second link closes the open
    // one instead of nesting inside it.
    t[A] = Rules()(Action(A, ACTION_CLOSE_PARENT))(acceptText)(acceptInline)(
        Action(GROUP_BLOCK, ACTION_SPLIT))(Action(GROUP_STRUCTURE, ACTION_SPLIT));

    const std::vector<Action> phrase = Rules()(acceptText)(acceptInline)(
        Action(GROUP_BLOCK, ACTION_SPLIT))(Action(GROUP_STRUCTURE, ACTION_SPLIT));
    for (NodeType type : {ABBR, ACRONYM, B, BDO, BIG, CITE, CODE, DFN, EM, FONT, KBD, Q, S, SAMP,
                          SMALL, SPAN, STRIKE, STRONG, SUB, SUP, TT, U, VAR})
        t[type] = phrase;
    t[I] = Rules()(acceptInline)(acceptText)(Action(GROUP_BLOCK, ACTION_SPLIT))(
        Action(GROUP_STRUCTURE, ACTION_SPLIT));

    t[ADDRESS] = Rules()(Action(P, ACTION_DEFER))(acceptText)(acceptInline);
    t[APPLET] = Rules()(Action(PARAM, ACTION_ACCEPT))(acceptInline)(acceptBlock);
    t[OBJECT] = Rules()(Action(PARAM, ACTION_ACCEPT))(acceptText)(acceptInline)(acceptBlock);
    for (NodeType type : {BLOCKQUOTE, CENTER, DIV, IFRAME, NOSCRIPT})
        t[type] = Rules()(acceptText)(acceptInline)(acceptBlock);
    t[NOFRAMES] = Rules()(Action(BODY, ACTION_ACCEPT))(acceptText)(acceptInline)(acceptBlock);
    t[FIELDSET] = Rules()(acceptText)(Action(LEGEND, ACTION_ACCEPT))(acceptInline)(acceptBlock);
    t[FORM] = Rules()(Action(FORM, ACTION_UNWRAP))(acceptText)(acceptInline)(acceptBlock);
    // BUTTON accepts text and only the listed types; A, INPUT, SELECT, TEXTAREA, LABEL, BUTTON and
    // FORM are not listed, so they match nothing and move out before the button.
    t[BUTTON] = Rules()(acceptText)(Action(
        typesOf({ABBR, ACRONYM, ADDRESS, APPLET, B,        BASEFONT, BDO,    BIG,   BLOCKQUOTE,
                 BR,   CENTER,  CITE,    CODE,   DFN,      DIR,      DIV,    DL,    EM,
                 FONT, H1,      H2,      H3,     H4,       H5,       H6,     HR,    I,
                 IMG,  KBD,     MAP,     MENU,   NOFRAMES, NOSCRIPT, OBJECT, OL,    P,
                 PRE,  Q,       SAMP,    SCRIPT, SMALL,    SPAN,     STRONG, SUB,   SUP,
                 TABLE, TT,     UL,      VAR}),
        ACTION_ACCEPT));
    // IMG, BIG, SMALL, SUB, SUP, FONT and BASEFONT are left out of this set, so they, like every
    // block type, move out before the PRE.
    t[PRE] = Rules()(acceptText)(Action(
        typesOf({A,   ABBR,   ACRONYM, APPLET, B,   BDO,    BR,    BUTTON, CITE,
                 CODE, DFN,   EM,      I,      IFRAME, INPUT, KBD, LABEL, MAP,
                 Q,   SAMP,   SCRIPT,  SELECT, SPAN, STRONG, TEXTAREA, TT, VAR}),
        ACTION_ACCEPT));
    for (NodeType type : {CAPTION, H1, H2, H3, H4, H5, H6, LEGEND})
        t[type] = Rules()(acceptText)(acceptInline);
    t[LABEL] = Rules()(Action(LABEL, ACTION_ACCEPT))(acceptText)(acceptInline);
    for (NodeType type : {DEL, INS})
        t[type] = Rules()(acceptInline)(acceptText)(Action(GROUP_BLOCK, ACTION_DEFER));
    // Worked case: a DIV under P is neither text nor inline, matches GROUP_BLOCK and closes the
    // paragraph. DEL sits in both GROUP_INLINE and GROUP_BLOCK, so it matches acceptInline first
    // and stays.
    t[P] = Rules()(acceptText)(acceptInline)(Action(GROUP_BLOCK, ACTION_CLOSE_PARENT));
    for (NodeType type : {DIR, MENU, OL, UL})
        t[type] = Rules()(Action(LI, ACTION_ACCEPT));
    t[LI] = Rules()(Action(LI, ACTION_CLOSE_PARENT))(acceptText)(acceptInline)(acceptBlock);
    t[DL] = Rules()(Action(DD, ACTION_ACCEPT))(Action(DT, ACTION_ACCEPT));
    t[DD] = Rules()(acceptText)(acceptInline)(acceptBlock)(Action(DD, ACTION_CLOSE_PARENT))(
        Action(DT, ACTION_CLOSE_PARENT));
    t[DT] = Rules()(acceptText)(acceptInline)(Action(DD, ACTION_CLOSE_PARENT))(
        Action(DT, ACTION_CLOSE_PARENT));
    t[TABLE] =
        Rules()(Action(typesOf({CAPTION, COL, COLGROUP, TBODY, TFOOT, THEAD, TR}), ACTION_ACCEPT))(
            Action(TD, ACTION_ACCEPT));
    for (NodeType type : {TBODY, TFOOT, THEAD})
        t[type] = Rules()(Action(TR, ACTION_ACCEPT))(
            Action(typesOf({TBODY, TFOOT, THEAD}), ACTION_CLOSE_PARENT));
    t[TR] = Rules()(Action(TD, ACTION_ACCEPT))(Action(TH, ACTION_ACCEPT))(
        Action(typesOf({TBODY, TFOOT, THEAD}), ACTION_CLOSE_PARENT))(Action(TR, ACTION_CLOSE_PARENT));
    for (NodeType type : {TD, TH})
        t[type] = Rules()(acceptText)(acceptInline)(acceptBlock)(
            Action(typesOf({TBODY, TFOOT, THEAD}), ACTION_CLOSE_PARENT))(
            Action(typesOf({TD, TH, TR}), ACTION_CLOSE_PARENT));
    t[COLGROUP] = Rules()(Action(COL, ACTION_ACCEPT));
    t[MAP] = Rules()(Action(AREA, ACTION_ACCEPT));
    t[SELECT] = Rules()(acceptText)(Action(OPTGROUP, ACTION_ACCEPT))(Action(OPTION, ACTION_ACCEPT));
    t[OPTGROUP] = Rules()(Action(OPTION, ACTION_ACCEPT));
    t[FRAMESET] = Rules()(Action(FRAME, ACTION_ACCEPT))(Action(FRAMESET, ACTION_ACCEPT))(
        Action(NOFRAMES, ACTION_ACCEPT));
    for (NodeType type : {OPTION, SCRIPT, STYLE, TEXTAREA, TITLE})
        t[type] = Rules()(acceptText);
    // The members of GROUP_EMPTY keep empty lists.
}

// Defined after the group constants in this translation unit, so those are initialised before this
// constructor reads them.
const DescriptionByType TAG_DESCRIPTION_BY_TYPE;

// Worked cases: (P, DIV) reaches the GROUP_BLOCK rule and yields ACTION_CLOSE_PARENT. (BR,
// COMMENT) is accepted by the first test although BR's list is empty. (BODY, UNKNOWN) fails the
// range check on every rule and yields ACTION_MOVE_BEFORE. The parent indexes the table directly,
// so it must be 0 to 93.
NestingAction nestingAction(NodeType parent, NodeType child)
{
    if (child == COMMENT)
        return ACTION_ACCEPT;
    TAMRIX_ASSERT(parent >= 0 && parent < 94);
    for (const Action& rule : TAG_DESCRIPTION_BY_TYPE[parent])
        if (child >= 0 && child < 94 && rule.group.isSet(child))
            return rule.action;
    return ACTION_MOVE_BEFORE;
}

} // namespace html
} // namespace tamrix
