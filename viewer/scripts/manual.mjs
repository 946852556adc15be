// Renders the user manual (Markdown) as one self-contained HTML page laid out for printing;
// tools/manual-pdf.sh prints it to PDF with Chromium. The same Markdown gives the same page.
//
//   node scripts/manual.mjs <manual.md> <page.html>
//
// Headings get the ids GitHub gives them, so the manual's contents links work both on the
// Markdown as published and in the PDF; a link to a heading that does not exist fails here
// rather than silently in the printed manual.
import { readFileSync, writeFileSync } from 'node:fs';
import GithubSlugger from 'github-slugger';
import MarkdownIt from 'markdown-it';

const [src, dst] = process.argv.slice(2);
if (!src || !dst) {
  console.error('usage: node scripts/manual.mjs <manual.md> <page.html>');
  process.exit(1);
}

// Plain text of an inline token, as the reader sees it (code spans without their backticks).
const plain = (inline) =>
  (inline.children || []).filter((t) => t.type === 'text' || t.type === 'code_inline').map((t) => t.content).join('');

const md = new MarkdownIt({ html: false, linkify: false, typographer: false });
md.core.ruler.push('heading_ids', (state) => {
  const slugger = new GithubSlugger();
  state.tokens.forEach((t, i) => {
    if (t.type === 'heading_open') t.attrSet('id', slugger.slug(plain(state.tokens[i + 1])));
  });
});

const env = {};
const tokens = md.parse(readFileSync(src, 'utf8'), env);
const ids = new Set();
const links = [];
let title = null;
tokens.forEach((t, i) => {
  if (t.type === 'heading_open') {
    ids.add(t.attrGet('id'));
    if (t.tag === 'h1') title ??= plain(tokens[i + 1]);
  }
  for (const c of t.children || []) {
    const href = c.type === 'link_open' ? c.attrGet('href') : null;
    if (href && href.startsWith('#')) links.push(href.slice(1));
  }
});
const broken = links.filter((id) => !ids.has(id));
if (broken.length) {
  console.error(`${src}: links to headings that do not exist: ${broken.map((id) => '#' + id).join(', ')}`);
  process.exit(1);
}

const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const body = md.renderer.render(tokens, md.options, env);

// A4, the house colours of the window (navy headings, orange rule), page numbers at the foot.
// Each numbered chapter starts a page; tables repeat their heading row and keep rows whole;
// code keeps its columns and wraps only a line too long for the page.
const css = `
@page { size: A4; margin: 18mm 17mm 20mm 17mm;
  @bottom-center { content: counter(page); font: 8.5pt "DejaVu Sans", sans-serif; color: #667085; } }
@page :first { @bottom-center { content: none; } }
html { font: 9.5pt/1.45 "DejaVu Sans", sans-serif; color: #1D2633; }
body { margin: 0; }
h1, h2, h3, h4 { color: #163668; line-height: 1.25; break-after: avoid; }
h1 { font-size: 22pt; margin: 30mm 0 4mm; padding-bottom: 3mm; border-bottom: 2.5pt solid #DE8B3D; }
h2 { font-size: 15pt; margin: 0 0 3mm; padding-bottom: 1.5mm; border-bottom: 0.75pt solid #D6DEEA;
  break-before: page; }
h3 { font-size: 11.5pt; margin: 5mm 0 2mm; }
h4 { font-size: 10pt; margin: 4mm 0 1.5mm; }
p, ul, ol { margin: 0 0 2.2mm; orphans: 3; widows: 3; }
ul, ol { padding-left: 6mm; }
li { margin: 0.6mm 0; }
hr { display: none; }
a { color: #163668; text-decoration: none; }
strong { color: #0F2A52; }
code { font: 0.92em "DejaVu Sans Mono", monospace; background: #F3F6FB; padding: 0.2mm 0.8mm;
  border-radius: 1mm; }
pre { font: 8.3pt/1.4 "DejaVu Sans Mono", monospace; background: #F3F6FB; border-left: 1.2mm solid #D6DEEA;
  padding: 2mm 3mm; margin: 0 0 3mm; white-space: pre-wrap; overflow-wrap: anywhere; break-inside: avoid; }
pre code { background: none; padding: 0; font: inherit; }
table { border-collapse: collapse; width: 100%; margin: 0 0 3.5mm; font-size: 8.8pt; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
th { background: #163668; color: #fff; text-align: left; font-weight: bold; }
th, td { border: 0.5pt solid #C9D3E3; padding: 1.2mm 2mm; vertical-align: top; }
tbody tr:nth-child(even) td { background: #F7F9FC; }
h1 + p { font-size: 10.5pt; }
`;

writeFileSync(dst, `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>${escape(title ?? 'Manual')}</title>
<style>${css}</style>
</head>
<body>
${body}</body>
</html>
`);
