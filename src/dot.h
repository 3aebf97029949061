#ifndef TOPOSORT_DOT_H
#define TOPOSORT_DOT_H

#include <string>
#include <utility>
#include <vector>

#include "explain.h"
#include "graph.h"
#include "text_out.h"

// The graph as Graphviz DOT: every vertex with its place in the printed order under its id,
// inside its own circle, the roots of the search in double circles, every edge styled by its
// class, each cycle that --explain names in red, and the vertices laid out left to right in the
// printed order, so that an edge pointing left is one pointing backwards.
class Picture {
 public:
  // `_backEdges`: the back edges the search met, the first few named.
  Picture(Graph* _g, const SearchStory& _story, const SearchRecord& _record,
          const std::vector<int>& _printed, const SearchStory::BackEdges& _backEdges)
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
    out << "// The graph entered, as toposort searched it: render with dot -Tpng.\n"
           "digraph toposort {\n"
           "  rankdir=LR; fontname=\"Helvetica\"; labelloc=t;\n"
           "  label=\"Vertices left to right in the printed order, each with its place in it; "
           "double circles: where a search started\";\n"
           "  node [shape=circle, fontname=\"Helvetica\", style=filled, fillcolor=\"#eef3fb\"];\n"
           "  edge [fontname=\"Helvetica\"];\n";
    for (std::size_t i = 0; i < printed.size(); ++i) {
      int v = printed[i];
      out << "  " << v << " [label=\"" << v << "\\n"
          << ordinal(static_cast<int>(i) + 1) << '"'
          << (record.parent[v] == -1 ? ", peripheries=2" : "") << "];\n";
    }
    // Invisible links from each vertex to the next in the order keep the order on one line.
    for (std::size_t i = 1; i < printed.size(); ++i) {
      out << "  " << printed[i - 1] << " -> " << printed[i] << " [style=invis, weight=10];\n";
    }
    for (int u = 0; u < n; ++u) {
      for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
        SearchStory::EdgeClass c = story.classOf(u, e->id);
        bool onCycle = c == SearchStory::tree ? enteredOnCycle[e->id] != 0 : isNamed(u, e->id);
        out << "  " << u << " -> " << e->id << " [class=\"" << SearchStory::name(c)
            << (onCycle ? " cycle" : "") << "\", "
            << style(c, onCycle)
            // A back edge points against the order; left to the layout it would bend the line.
            << (c == SearchStory::back ? ", constraint=false" : "") << "];\n";
      }
    }
    out << "  subgraph cluster_legend {\n"
           "    label=\"edges\"; fontsize=10; color=\"#bbbbbb\";\n"
           "    node [shape=point, width=0.05, style=solid];\n";
    static const SearchStory::EdgeClass classes[] = {SearchStory::tree, SearchStory::back,
                                                     SearchStory::forward, SearchStory::cross};
    for (SearchStory::EdgeClass c : classes) {
      const char* name = SearchStory::name(c);
      out << "    legend_" << name << "_from -> legend_" << name
          << "_to [class=\"legend\", label=\"" << name << "\", fontsize=10, " << style(c, false)
          << "];\n";
    }
    for (std::size_t i = 0; i < backEdges.named.size(); ++i) {
      std::string id = i == 0 ? "legend_cycle" : "legend_cycle" + std::to_string(i + 1);
      out << "    " << id << "_from -> " << id << "_to [class=\"legend\", label=\"cycle "
          << story.cycleName(backEdges.named[i]) << "\", fontsize=10, "
          << style(SearchStory::tree, true) << "];\n";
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
  const SearchStory& story;
  const SearchRecord& record;
  const std::vector<int>& printed;
  const SearchStory::BackEdges& backEdges;

  bool isNamed(int u, int v) const {
    for (const std::pair<int, int>& backEdge : backEdges.named) {
      if (backEdge == std::make_pair(u, v)) {
        return true;
      }
    }
    return false;
  }

  static const char* style(SearchStory::EdgeClass c, bool cycle) {
    if (cycle) {
      // The cycle in red; its back edge dashed still, as every back edge is.
      return c == SearchStory::back ? "color=\"#d62728\", style=dashed, penwidth=2.5"
                                    : "color=\"#d62728\", penwidth=2.5";
    }
    switch (c) {
      case SearchStory::tree:
        return "color=\"#1f5fbf\", penwidth=2";
      case SearchStory::back:
        return "color=\"#d62728\", style=dashed, penwidth=2";
      case SearchStory::forward:
        return "color=\"#2ca02c\", style=dashed";
      default:
        return "color=\"#888888\", style=dotted";
    }
  }
};

#endif  // TOPOSORT_DOT_H
