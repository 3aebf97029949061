#ifndef TOPOSORT_DOT_H
#define TOPOSORT_DOT_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "explain.h"
#include "graph.h"
#include "text_out.h"

// The graph as Graphviz DOT: every vertex with its place in the printed order under its id,
// inside its own circle, the roots of the search in double circles, every edge styled by its
// class, each cycle that --explain names in red, and the vertices laid out left to right in the
// printed order (past a size, in columns left to right in the order), so that an edge pointing
// left is one pointing backwards.
class Dot {
 public:
  // The ranks that the edges of a layout in one line may cross in all (about a tenth of a second
  // of Graphviz's time, measured by bench/layout_bench.py); past it, columns.
  static const std::size_t SPAN_IN_ONE_LINE = 1000;

  // `_backEdges`: the back edges the search met, the first few named.
  Dot(Graph* _g, const Explain& _story, const SearchRecord& _record,
      const std::vector<int>& _printed, const Explain::BackEdges& _backEdges)
      : g(_g), story(_story), record(_record), printed(_printed), backEdges(_backEdges) {}

  // "1st", "2nd", "3rd", "4th", ..., "11th", "12th", "13th", ..., "21st".
  static std::string ordinal(int place) {
    const char* suffix = "th";
    if (place % 100 < 11 || place % 100 > 13) {
      suffix = place % 10 == 1 ? "st" : place % 10 == 2 ? "nd" : place % 10 == 3 ? "rd" : "th";
    }
    return std::to_string(place) + suffix;
  }

  void write(TextOut& out) const {
    int n = g->vertexCount();
    // The vertices that a cycle enters along a tree edge: those on the path from a named back
    // edge's end down to its start, the end itself left out.
    std::vector<char> enteredOnCycle(static_cast<std::size_t>(n), 0);
    for (const std::pair<int, int>& backEdge : backEdges.named) {
      for (int v = backEdge.first; v != backEdge.second; v = record.parent[v]) {
        enteredOnCycle[v] = 1;
      }
    }
    // Laid out in one line, every edge crosses one rank of the layout for each vertex between
    // its ends, and Graphviz's time grows with the ranks crossed: past SPAN_IN_ONE_LINE the
    // vertices go in columns of about the square root of their number, the first ones in the
    // order in the first column and so on, so that an edge crosses a column's length fewer.
    std::vector<std::size_t> place(static_cast<std::size_t>(n), 0);
    for (std::size_t i = 0; i < printed.size(); ++i) {
      place[static_cast<std::size_t>(printed[i])] = i;
    }
    std::size_t span = 0;
    for (int u = 0; u < n; ++u) {
      for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
        std::size_t a = place[static_cast<std::size_t>(u)];
        std::size_t b = place[static_cast<std::size_t>(e->id)];
        span += a < b ? b - a : a - b;
      }
    }
    std::size_t column = printed.size();
    if (span > SPAN_IN_ONE_LINE) {
      column = 1;
      while (column * column < printed.size()) {
        ++column;
      }
    }
    bool inColumns = column < printed.size();
    out << "// The graph entered, as toposort searched it: render with dot -Tpng.\n"
           "digraph toposort {\n"
           "  rankdir=LR; fontname=\"Helvetica\"; labelloc=t;\n"
           "  label=\""
        << (inColumns ? "Vertices in columns left to right in the printed order, "
                        "each with its place in it under its id"
                      : "Vertices left to right in the printed order, each with its place in it")
        << "; double circles: where a search started\";\n"
           "  node [shape=circle, fontname=\"Helvetica\", style=filled, fillcolor=\"#eef3fb\"];\n"
           "  edge [fontname=\"Helvetica\"];\n";
    for (std::size_t i = 0; i < printed.size(); ++i) {
      int v = printed[i];
      out << "  " << v << " [label=\"" << v << "\\n"
          << ordinal(static_cast<int>(i) + 1) << '"'
          << (record.parent[v] == -1 ? ", peripheries=2" : "") << "];\n";
    }
    if (!inColumns) {
      // Invisible links from each vertex to the next in the order keep the order on one line.
      for (std::size_t i = 1; i < printed.size(); ++i) {
        out << "  " << printed[i - 1] << " -> " << printed[i] << " [style=invis, weight=10];\n";
      }
    } else {
      // Each column a rank, its vertices placed by the layout (each says its place), and the
      // first of each column linked to the first of the next.
      for (std::size_t top = 0; top < printed.size(); top += column) {
        out << "  { rank=same;";
        for (std::size_t i = top; i < std::min(top + column, printed.size()); ++i) {
          out << ' ' << printed[i] << ';';
        }
        out << " }\n";
        if (top > 0) {
          out << "  " << printed[top - column] << " -> " << printed[top]
              << " [style=invis, weight=10];\n";
        }
      }
    }
    for (int u = 0; u < n; ++u) {
      for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
        Explain::EdgeClass c = story.classOf(u, e->id);
        bool onCycle = c == Explain::tree ? enteredOnCycle[e->id] != 0 : isNamed(u, e->id);
        out << "  " << u << " -> " << e->id << " [class=\"" << Explain::name(c)
            << (onCycle ? " cycle" : "") << "\", "
            << style(c, onCycle)
            // A back edge points against the order; left to the layout it would bend the line.
            << (c == Explain::back ? ", constraint=false" : "") << "];\n";
      }
    }
    out << "  subgraph cluster_legend {\n"
           "    label=\"edges\"; fontsize=10; color=\"#bbbbbb\";\n"
           "    node [shape=point, width=0.05, style=solid];\n";
    static const Explain::EdgeClass classes[] = {Explain::tree, Explain::back, Explain::forward,
                                                 Explain::cross};
    // Each entry's name the text of its first end, not a label of its line: a label on any
    // edge doubles every rank of the layout, and Graphviz's time with them. (weight: the line
    // level with its name)
    for (Explain::EdgeClass c : classes) {
      const char* name = Explain::name(c);
      out << "    legend_" << name << "_from [shape=plaintext, label=\"" << name
          << "\", fontsize=10];\n"
          << "    legend_" << name << "_from -> legend_" << name
          << "_to [class=\"legend\", weight=10, " << style(c, false) << "];\n";
    }
    for (std::size_t i = 0; i < backEdges.named.size(); ++i) {
      std::string id = i == 0 ? "legend_cycle" : "legend_cycle" + std::to_string(i + 1);
      out << "    " << id << "_from [shape=plaintext, label=\"cycle "
          << story.cycleName(backEdges.named[i]) << "\", fontsize=10];\n"
          << "    " << id << "_from -> " << id << "_to [class=\"legend\", weight=10, "
          << style(Explain::tree, true) << "];\n";
    }
    // The entries stacked from the top in this order, whatever order the layout would find:
    // with the ranks left to right, a link within a rank puts its head above its tail.
    std::vector<std::string> entries = {"legend_tree", "legend_back", "legend_forward",
                                        "legend_cross"};
    for (std::size_t i = 0; i < backEdges.named.size(); ++i) {
      entries.push_back(i == 0 ? "legend_cycle" : "legend_cycle" + std::to_string(i + 1));
    }
    for (const char* end : {"_from", "_to"}) {
      out << "    { rank=same; ";
      for (std::size_t i = entries.size(); i-- > 0;) {
        out << entries[i] << end << (i > 0 ? " -> " : "");
      }
      out << " [style=invis, class=\"legend\"]; }\n";
    }
    out << "  }\n}\n";
  }

 private:
  Graph* g;
  const Explain& story;
  const SearchRecord& record;
  const std::vector<int>& printed;
  const Explain::BackEdges& backEdges;

  bool isNamed(int u, int v) const {
    for (const std::pair<int, int>& backEdge : backEdges.named) {
      if (backEdge == std::make_pair(u, v)) {
        return true;
      }
    }
    return false;
  }

  static const char* style(Explain::EdgeClass c, bool cycle) {
    if (cycle) {
      // The cycle in red; its back edge dashed still, as every back edge is.
      return c == Explain::back ? "color=\"#d62728\", style=dashed, penwidth=2.5"
                                : "color=\"#d62728\", penwidth=2.5";
    }
    switch (c) {
      case Explain::tree:
        return "color=\"#1f5fbf\", penwidth=2";
      case Explain::back:
        return "color=\"#d62728\", style=dashed, penwidth=2";
      case Explain::forward:
        return "color=\"#2ca02c\", style=dashed";
      default:
        return "color=\"#888888\", style=dotted";
    }
  }
};

#endif  // TOPOSORT_DOT_H
